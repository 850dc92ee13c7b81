// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar names dialog on the headless host, beside the shipped English data, a data file
// of the test's own and one that cannot be loaded: the list of languages, what it shows and
// lets edit for own names and for a data file, what OK stores of each (and Cancel not), and the
// font and character set it keeps or prefers.
#include "klu/publish/publisher/calendar_names_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kba/code_pages.h"
#include "kba/font_services.h"
#include "klu/publish/publisher/charset_list.h"
#include "klu/publish/publisher/tests/font_dialog_test_host.h"
#include "klu/publish/publisher/tests/russian_user.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;
using D = CPublishCalendarNames;

// These three lists repeat the contents of the data file shown as Testish and must be changed
// together with it.
const std::vector<std::wstring> kTestishMonths{L"Uno",  L"Due",  L"Tre",  L"Quattro", L"Cinque", L"Sei",
                                               L"Sette", L"Otto", L"Nove", L"Dieci",   L"Undici", L"Dodici"};
const std::vector<std::wstring> kTestishDays{L"Primo", L"Secondo", L"Terzo", L"Quarto", L"Quinto", L"Sesto", L"Settimo"};
const std::vector<std::wstring> kTestishShort{L"P1", L"S2", L"T3", L"Q4", L"Q5", L"S6", L"S7"};

// Own names "M1".."M12", "D1".."D7" and "A1".."A7".
CalendarSettings OwnNames(const wchar_t* suffix, const wchar_t* font, int firstDay) {
  // The names are the same for any arguments, so tests that compare names alone may pass an empty
  // font and day 0.
  CalendarSettings s;
  s.dataSuffix = suffix;
  s.defaultFont = font;
  s.defaultCharset = ANSI_CHARSET;
  s.record.firstDayOfWeek = firstDay;
  for (int i = 0; i < 12; ++i) s.monthNames[i] = L"M" + std::to_wstring(i + 1);
  for (int i = 0; i < 7; ++i) s.dayNames[i] = L"D" + std::to_wstring(i + 1);
  for (int i = 0; i < 7; ++i) s.dayShortNames[i] = L"A" + std::to_wstring(i + 1);
  return s;
}

// Twelve months, seven day names and seven abbreviations make 26 texts in the order of FieldId, so
// the result can be compared directly with what Fields reads from the dialog.
std::vector<std::wstring> Names(const CalendarSettings& s) {
  std::vector<std::wstring> names(s.monthNames.begin(), s.monthNames.end());
  names.insert(names.end(), s.dayNames.begin(), s.dayNames.end());
  names.insert(names.end(), s.dayShortNames.begin(), s.dayShortNames.end());
  return names;
}

std::vector<std::wstring> TestishNames() {
  std::vector<std::wstring> names = kTestishMonths;
  names.insert(names.end(), kTestishDays.begin(), kTestishDays.end());
  names.insert(names.end(), kTestishShort.begin(), kTestishShort.end());
  return names;
}

// The control of name field 0..25: months, day names, abbreviations.
int FieldId(int field) {
  // Field 0 is the first month, 12 the first day name and 25 the seventh abbreviation (25 - 19 = 6
  // after the first). This holds as long as the control ids within each group are consecutive.
  if (field < 12) return D::kFirstMonth + field;
  if (field < 19) return D::kFirstDayName + field - 12;
  return D::kFirstDayAbbreviation + field - 19;
}

class CalendarNamesDialogTest : public FontDialogTestHost {
 protected:
  // Runs the dialog on the settings; once it is open `act` looks at it and answers it.
  INT_PTR Run(CalendarSettings& settings, std::function<void(HWND)> act) {
    D dialog(Owner(), &settings);
    // The action is queued before DoModal, which does not return while the dialog is open. It must
    // therefore end by clicking OK or Cancel, or the test would hang.
    null_host::WhenIdle([act] { act(::GetActiveWindow()); });
    return dialog.DoModal();
  }
  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
  static void Click(HWND dialog, int id) { ::SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }
  static std::wstring EntryText(HWND list, LRESULT item) {
    const LRESULT length = ::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    // CB_GETLBTEXTLEN does not count the terminating null that CB_GETLBTEXT writes, so the buffer
    // has one more character, which the resize below drops: "English" needs 8 and ends up as 7.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
  }
  static std::wstring SelectedText(HWND dialog, int id) {
    const HWND list = ::GetDlgItem(dialog, id);
    const LRESULT item = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    // With nothing selected CB_GETCURSEL answers CB_ERR, which is -1; "(none)" stands for that in
    // the expectations.
    return item < 0 ? L"(none)" : EntryText(list, item);
  }
  static std::vector<std::wstring> Entries(HWND dialog, int id) {
    const HWND list = ::GetDlgItem(dialog, id);
    std::vector<std::wstring> texts;
    for (LRESULT item = 0; item < ::SendMessageW(list, CB_GETCOUNT, 0, 0); ++item) texts.push_back(EntryText(list, item));
    return texts;
  }
  // Chooses the list's entry of the text, as the user does.
  static void Choose(HWND dialog, int id, const std::wstring& text) {
    const HWND list = ::GetDlgItem(dialog, id);
    const LRESULT item =
        ::SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // Selecting item -1 would clear the list, so a missing text ends the helper here, though the
    // calling action runs on. CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent by
    // hand afterwards; without it the dialog would not learn of the choice.
    ASSERT_GE(item, 0) << "no entry of that text";
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  static std::vector<std::wstring> Fields(HWND dialog) {
    std::vector<std::wstring> texts;
    for (int field = 0; field < 26; ++field) {
      // The buffer is new and zeroed for every field, so a text cannot carry over from the field
      // before.
      wchar_t text[128] = {};
      ::GetDlgItemTextW(dialog, FieldId(field), text, 128);
      texts.push_back(text);
    }
    return texts;
  }
  // Whether the 26 fields, the first day, the font and the character set lists are enabled:
  // all alike, else the test fails.
  static bool NamesEnabled(HWND dialog) {
    // The first field sets the state that the other 25 and the three lists must share.
    const bool enabled = Enabled(dialog, FieldId(0));
    for (int field = 1; field < 26; ++field) EXPECT_EQ(Enabled(dialog, FieldId(field)), enabled) << field;
    for (int id : {D::kFirstDay, D::kFont, D::kCharSet}) EXPECT_EQ(Enabled(dialog, id), enabled) << id;
    return enabled;
  }
  // The weekday texts are taken as consecutive resource strings, with day 0 first.
  std::wstring Weekday(int day) const { return Text(D::kFirstWeekdayText + static_cast<UINT>(day)); }

};

TEST_F(CalendarNamesDialogTest, OwnNamesOpenEditableBesideEveryDataFileAndCancelKeepsTheSettings) {
  // The font is given in lower case on purpose: the list must still select its entry, while after
  // Cancel the settings must hold the spelling given here.
  CalendarSettings settings = OwnNames(L"", L"liberation sans", 2);
  EXPECT_EQ(Run(settings,
                [&](HWND open) {
                  // The files in the folder's order, each by its display name or, when it
                  // cannot be loaded, its file name; own names last.
                  EXPECT_EQ(Entries(open, D::kLanguage),
                            (std::vector<std::wstring>{L"English", L"calendar.dat.old", L"Testish", Text(D::kOwnNamesText)}));
                  EXPECT_EQ(SelectedText(open, D::kLanguage), Text(D::kOwnNamesText));
                  EXPECT_EQ(Fields(open), Names(settings));
                  EXPECT_TRUE(NamesEnabled(open));
                  EXPECT_EQ(SelectedText(open, D::kFirstDay), Weekday(2));
                  EXPECT_EQ(SelectedText(open, D::kFont), L"Liberation Sans") << "letter case aside";
                  EXPECT_EQ(SelectedText(open, D::kCharSet), CharSetDisplayName(ANSI_CHARSET));
                  ::SetDlgItemTextW(open, FieldId(0), L"Edited");
                  // A typed name and a changed language are both pending when Cancel is clicked,
                  // so the checks below cover both being dropped.
                  Choose(open, D::kLanguage, L"Testish");
                  Click(open, IDCANCEL);
                }),
            IDCANCEL);
  // The expected values are built afresh, because the dialog works on settings through a pointer
  // and comparing it with itself would prove nothing.
  const CalendarSettings before = OwnNames(L"", L"liberation sans", 2);
  EXPECT_EQ(Names(settings), Names(before));
  EXPECT_EQ(settings.dataSuffix, L"");
  EXPECT_EQ(settings.defaultFont, L"liberation sans");
  EXPECT_EQ(settings.defaultCharset, ANSI_CHARSET);
  EXPECT_EQ(settings.record.firstDayOfWeek, 2);
}

TEST_F(CalendarNamesDialogTest, ADataFileShowsItsNamesReadOnlyWithItsFontAndTheUsersCharSet) {
  // The user's character set has to be Russian before the dialog opens; it differs from the ANSI
  // set in the settings, so the two cannot be confused.
  const RussianUser russian;
  ASSERT_EQ(KvdGetUserDefaultCharSet(), RUSSIAN_CHARSET);
  CalendarSettings settings = OwnNames(L"", L"Liberation Serif", 2);
  EXPECT_EQ(Run(settings,
                [&](HWND open) {
                  // Choosing a data file replaces the shown first day 2 with the file's 6 and
                  // Liberation Serif with the file's font.
                  Choose(open, D::kLanguage, L"Testish");
                  EXPECT_EQ(Fields(open), TestishNames());
                  EXPECT_FALSE(NamesEnabled(open));
                  EXPECT_EQ(SelectedText(open, D::kFirstDay), Weekday(6));
                  EXPECT_EQ(SelectedText(open, D::kFont), L"DejaVu Sans");
                  EXPECT_EQ(SelectedText(open, D::kCharSet), CharSetDisplayName(RUSSIAN_CHARSET));
                  Click(open, IDOK);
                }),
            IDOK);
  EXPECT_EQ(settings.dataSuffix, L".tst");
  // The file's names are shown but not copied into the settings: with the suffix .tst stored, "M1"
  // and the rest are still there for a later return to own names.
  EXPECT_EQ(Names(settings), Names(OwnNames(L"", L"", 0))) << "the own names stay as they were";
  EXPECT_EQ(settings.record.firstDayOfWeek, 6);
  EXPECT_EQ(settings.defaultFont, L"DejaVu Sans");
  EXPECT_EQ(settings.defaultCharset, RUSSIAN_CHARSET);
}

TEST_F(CalendarNamesDialogTest, OpeningOnADataFileKeepsTheStoredFontAndOwnNamesStoreTheEditedFields) {
  // The settings disagree with the data file in first day and font. On opening, the file's day 6
  // is shown instead of the stored 1, but the stored font stays, unlike when the user chooses the
  // file in the list.
  CalendarSettings settings = OwnNames(L".TST", L"Liberation Serif", 1);
  EXPECT_EQ(Run(settings,
                [&](HWND open) {
                  EXPECT_EQ(SelectedText(open, D::kLanguage), L"Testish") << "the suffix letter case aside";
                  EXPECT_EQ(Fields(open), TestishNames());
                  EXPECT_FALSE(NamesEnabled(open));
                  EXPECT_EQ(SelectedText(open, D::kFirstDay), Weekday(6));
                  EXPECT_EQ(SelectedText(open, D::kFont), L"Liberation Serif");
                  EXPECT_EQ(SelectedText(open, D::kCharSet), CharSetDisplayName(ANSI_CHARSET));
                  Choose(open, D::kLanguage, Text(D::kOwnNamesText));
                  // Going back to own names brings up the names and the first day 1 from the
                  // settings, which the data file's display has not overwritten.
                  EXPECT_EQ(Fields(open), Names(settings));
                  EXPECT_TRUE(NamesEnabled(open));
                  EXPECT_EQ(SelectedText(open, D::kFirstDay), Weekday(1));
                  ::SetDlgItemTextW(open, FieldId(0), L"Janvier");
                  ::SetDlgItemTextW(open, FieldId(12), L"Lundi");
                  ::SetDlgItemTextW(open, FieldId(25), L"Di");
                  // The day is changed after the switch to own names, since the list is disabled
                  // while a data file is shown.
                  Choose(open, D::kFirstDay, Weekday(4));
                  Click(open, IDOK);
                }),
            IDOK);
  // The edited fields are the first month, the first day name and the last abbreviation, so a
  // shift at either end or between months and days would show. The other 23 names must come back
  // unchanged.
  std::vector<std::wstring> expected = Names(OwnNames(L"", L"", 0));
  expected[0] = L"Janvier";
  expected[12] = L"Lundi";
  expected[25] = L"Di";
  EXPECT_EQ(Names(settings), expected);
  EXPECT_EQ(settings.dataSuffix, L"");
  EXPECT_EQ(settings.record.firstDayOfWeek, 4);
  EXPECT_EQ(settings.defaultFont, L"Liberation Serif");
  EXPECT_EQ(settings.defaultCharset, ANSI_CHARSET);
}

TEST_F(CalendarNamesDialogTest, AFileThatCannotBeLoadedKeepsTheFirstDayAndStoresArialAndTheUsersCharSet) {
  const RussianUser russian;
  // First day 3 and Liberation Serif are there to be told apart: the day survives the choice of
  // the broken file, the font does not.
  CalendarSettings settings = OwnNames(L"", L"Liberation Serif", 3);
  EXPECT_EQ(Run(settings,
                [&](HWND open) {
                  Choose(open, D::kLanguage, L"calendar.dat.old");
                  EXPECT_EQ(SelectedText(open, D::kFirstDay), Weekday(3));
                  // Without loaded data neither the font nor the character set has a selection, so
                  // OK has to fill in values of its own.
                  EXPECT_EQ(SelectedText(open, D::kFont), L"(none)");
                  EXPECT_EQ(SelectedText(open, D::kCharSet), L"(none)");
                  Click(open, IDOK);
                }),
            IDOK);
  // The suffix is stored even though its file could not be loaded.
  EXPECT_EQ(settings.dataSuffix, L".old");
  EXPECT_EQ(settings.record.firstDayOfWeek, 3);
  EXPECT_EQ(settings.defaultFont, L"Arial");
  EXPECT_EQ(settings.defaultCharset, RUSSIAN_CHARSET);
}

}  // namespace
