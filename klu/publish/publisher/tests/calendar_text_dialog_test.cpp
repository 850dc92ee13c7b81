// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar's text style dialog on the headless host: what it shows of each kind's style and
// alignment and which choices it leaves disabled, what OK stores (and Cancel not), a face that
// is not installed and a character set the face does not offer, and the character set kept
// through a change of font.
#include "klu/publish/publisher/calendar_text_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kba/code_pages.h"
#include "kba/font_services.h"
#include "klu/publish/publisher/charset_list.h"
#include "klu/publish/publisher/tests/font_dialog_test_host.h"
#include "klu/publish/publisher/tests/russian_user.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace null_host = kp::ui::null_host;
using D = CPublishCalendarTextDlg;

CalendarTextStyle Style(const wchar_t* face, BYTE charset, float size) {
  CalendarTextStyle style{};
  style.colour = 0x00336699;
  style.background = 0x00102030;
  SetCalendarStyleFace(style, face);
  style.charset = charset;
  style.bold = 1;
  style.relSize = size;
  return style;
}

class CalendarTextDialogTest : public FontDialogTestHost {
 protected:
  // Runs the dialog on the style and the two flag words; once it is open `act` looks at it and
  // answers it.
  INT_PTR Run(CalendarTextStyle& style, int kind, uint32_t& flags, uint32_t& flagsEx, std::function<void(HWND)> act) {
    D dialog(Owner(), &style, kind, &flags, &flagsEx);
    null_host::WhenIdle([&, act] {
      open_ = &dialog;
      act(::GetActiveWindow());
    });
    return dialog.DoModal();
  }
  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
  static bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
  static void Click(HWND dialog, int id) { ::SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }
  static std::wstring SelectedText(HWND dialog, int id) {
    const HWND list = ::GetDlgItem(dialog, id);
    const LRESULT item = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (item < 0) return L"(none)";
    wchar_t text[256] = {};
    ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    return text;
  }
  // Chooses the font list's entry of the face, as the user does.
  static void ChooseFont(HWND dialog, const wchar_t* face) {
    const HWND list = ::GetDlgItem(dialog, D::kFont);
    const LRESULT item = ::SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(face));
    ASSERT_GE(item, 0) << "no font list entry of that face";
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(D::kFont, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }
  // The character sets that a face offers, as the engine enumerates them.
  static std::vector<BYTE> CharSetsOf(const wchar_t* face) {
    LOGFONTA font{};
    const std::string narrow = kp::WideToUtf8(face);
    narrow.copy(font.lfFaceName, sizeof font.lfFaceName - 1);
    int count = 0;
    BYTE* sets = KvdEnumCharSetsInFont(&font, &count);
    std::vector<BYTE> list(sets, sets + count);
    KvdFreeEnumeratedCharSets(sets);
    return list;
  }

  D* open_ = nullptr;
};

TEST_F(CalendarTextDialogTest, EachKindShowsItsStyleAndAlignmentWithTheChoicesItHas) {
  struct Case {
    int kind;
    uint32_t flags, flagsEx;
    int horizontal, vertical;  // the checked choices, 0 for none
    bool horizontalEnabled, verticalEnabled, backgroundEnabled;
    float size;  // the relative size, and what the size field shows of it
    float shown;
  };
  const Case cases[] = {
      {0, 0x20000000, 0, D::kRight, 0, true, false, true, 1.25f, 125},
      {1, 0, 0x400 | 0x200, D::kLeft, D::kBottom, true, true, true, 4.994f, 499},
      {2, 0x4000000 | 0x2000000, 0, D::kCentre, D::kBottom, true, true, true, 0.81f, 81},
      {3, 0x8000000 | 0x1000000, 0, D::kRight, D::kMiddle, false, false, false, 1.25f, 100},
      {4, 0, 0x8 | 0x1, D::kRight, D::kMiddle, true, true, false, 0.05f, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CalendarTextStyle style = Style(L"Liberation Serif", ANSI_CHARSET, c.size);
    uint32_t flags = c.flags, flagsEx = c.flagsEx;
    EXPECT_EQ(Run(style, c.kind, flags, flagsEx,
                  [&](HWND open) {
                    EXPECT_EQ(SelectedText(open, D::kFont), L"Liberation Serif");
                    EXPECT_EQ(SelectedText(open, D::kCharSet), CharSetDisplayName(ANSI_CHARSET));
                    EXPECT_FLOAT_EQ(open_->SizeField().GetValue(), c.shown);
                    EXPECT_TRUE(Checked(open, D::kBold));
                    EXPECT_FALSE(Checked(open, D::kItalic));
                    EXPECT_EQ(open_->TextColourButton().GetColor(), 0x00336699u);
                    EXPECT_EQ(open_->BackgroundColourButton().GetColor(), 0x00102030u);
                    for (int id : {D::kLeft, D::kCentre, D::kRight, D::kTop, D::kMiddle, D::kBottom}) {
                      EXPECT_EQ(Checked(open, id), id == c.horizontal || id == c.vertical) << id;
                    }
                    EXPECT_EQ(Enabled(open, D::kLeft), c.horizontalEnabled);
                    EXPECT_EQ(Enabled(open, D::kTop), c.verticalEnabled);
                    EXPECT_EQ(Enabled(open, D::kHasBackground), c.backgroundEnabled);
                    EXPECT_EQ(Enabled(open, D::kBackgroundColour), c.backgroundEnabled);
                    // The colour follows the background's check box.
                    if (c.backgroundEnabled) {
                      Click(open, D::kHasBackground);
                      EXPECT_FALSE(Enabled(open, D::kBackgroundColour));
                      EXPECT_FALSE(Enabled(open, D::kBackgroundLabel));
                    }
                    Click(open, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(flags, c.flags) << "Cancel stores nothing";
    EXPECT_EQ(flagsEx, c.flagsEx);
    EXPECT_TRUE(style.bold && style.background == 0x00102030);
  }
}

TEST_F(CalendarTextDialogTest, OkStoresTheControlsAndOnlyTheKindsAlignmentBits) {
  struct Case {
    int kind;
    int horizontal, vertical;  // clicked, 0 for none
    uint32_t flags, flagsEx;   // after OK, from all bits set but the kind's
  };
  constexpr uint32_t kAll = 0xFFFFFFFF;
  const Case cases[] = {
      {0, D::kCentre, 0, kAll & ~0x20000000u, kAll},
      {1, D::kCentre, D::kTop, kAll, kAll & ~0xC00u & ~0x200u},
      {2, D::kLeft, D::kTop, kAll & ~0xF000000u, kAll},
      {3, 0, 0, kAll, kAll},
      {4, D::kRight, D::kBottom, kAll, kAll & ~0x4u & ~0x1u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CalendarTextStyle style = Style(L"Liberation Serif", ANSI_CHARSET, 0.5f);
    uint32_t flags = kAll, flagsEx = kAll;
    EXPECT_EQ(Run(style, c.kind, flags, flagsEx,
                  [&](HWND open) {
                    if (c.horizontal) Click(open, c.horizontal);
                    if (c.vertical) Click(open, c.vertical);
                    ChooseFont(open, L"Liberation Sans");
                    Click(open, D::kBold);
                    Click(open, D::kItalic);
                    open_->SizeField().SetValue(90);
                    open_->TextColourButton().SetColor(0x000000FF);
                    if (Enabled(open, D::kHasBackground)) Click(open, D::kHasBackground);
                    Click(open, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(flagsEx, c.flagsEx);
    EXPECT_EQ(CalendarStyleFace(style), L"Liberation Sans");
    EXPECT_EQ(style.charset, ANSI_CHARSET);
    EXPECT_EQ(style.bold, 0);
    EXPECT_EQ(style.italic, 1);
    EXPECT_FLOAT_EQ(style.relSize, 0.9f);
    EXPECT_EQ(style.colour, 0x000000FF);
    // A background taken away keeps its colour beside the bit that says there is none.
    const bool taken = c.kind != 3 && c.kind != 4;
    EXPECT_EQ(static_cast<uint32_t>(style.background), taken ? 0x80102030u : 0x00102030u);
  }
}

TEST_F(CalendarTextDialogTest, AFaceNotListedAsItStandsStoresArialAndAMissingCharSetTheUsersDefault) {
  // The face is compared with the list's entries letter case included.
  for (const wchar_t* face : {L"No Such Face", L"liberation serif"}) {
    CalendarTextStyle style = Style(face, ANSI_CHARSET, 1.0f);
    uint32_t flags = 0, flagsEx = 0;
    EXPECT_EQ(Run(style, 0, flags, flagsEx,
                  [&](HWND open) {
                    EXPECT_EQ(SelectedText(open, D::kFont), L"(none)");
                    EXPECT_EQ(SelectedText(open, D::kCharSet), L"(none)");
                    Click(open, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(CalendarStyleFace(style), L"Arial");
    EXPECT_EQ(style.charset, KvdGetUserDefaultCharSet());
  }
}

TEST_F(CalendarTextDialogTest, AChangeOfFontKeepsTheCharSetElseTakesTheUsersDefaultElseTheFirst) {
  // A Russian user: the user's default set is the Cyrillic one, not the first a face lists.
  const RussianUser russian;
  ASSERT_EQ(KvdGetUserDefaultCharSet(), RUSSIAN_CHARSET);
  // The faces as the engine finds their sets: Hebrew in the two Sans faces and not in the
  // monospaced one, which has Cyrillic; the symbol face has neither.
  const auto offers = [](const wchar_t* face, BYTE set) {
    const std::vector<BYTE> sets = CharSetsOf(face);
    return std::find(sets.begin(), sets.end(), set) != sets.end();
  };
  ASSERT_TRUE(offers(L"DejaVu Sans", HEBREW_CHARSET) && offers(L"Liberation Sans", HEBREW_CHARSET));
  ASSERT_TRUE(!offers(L"DejaVu Sans Mono", HEBREW_CHARSET) && offers(L"DejaVu Sans Mono", RUSSIAN_CHARSET));
  ASSERT_TRUE(!offers(L"D050000L", HEBREW_CHARSET) && !offers(L"D050000L", RUSSIAN_CHARSET));
  CalendarTextStyle style = Style(L"DejaVu Sans", HEBREW_CHARSET, 1.0f);
  uint32_t flags = 0, flagsEx = 0;
  EXPECT_EQ(Run(style, 2, flags, flagsEx,
                [&](HWND open) {
                  EXPECT_EQ(SelectedText(open, D::kCharSet), CharSetDisplayName(HEBREW_CHARSET));
                  ChooseFont(open, L"Liberation Sans");
                  EXPECT_EQ(SelectedText(open, D::kCharSet), CharSetDisplayName(HEBREW_CHARSET)) << "offered: kept";
                  ChooseFont(open, L"DejaVu Sans Mono");
                  EXPECT_EQ(SelectedText(open, D::kCharSet), CharSetDisplayName(RUSSIAN_CHARSET)) << "the user's";
                  ChooseFont(open, L"D050000L");
                  EXPECT_EQ(SelectedText(open, D::kCharSet), CharSetDisplayName(CharSetsOf(L"D050000L").front()))
                      << "neither: the first";
                  Click(open, IDCANCEL);
                }),
            IDCANCEL);
}

}  // namespace
