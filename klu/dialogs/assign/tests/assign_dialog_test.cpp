// SPDX-License-Identifier: GPL-3.0-or-later
// The batch assignment dialog on the headless host over real JPEG files (made at test time and
// copied from the corpora), read back with exiftool: the text page's checked kinds written into
// every photo with their tokens expanded and nothing else of the files changed, the erase
// warning before a checked empty text, the pages' tab boxes and the keywords-only mode, and
// presets saved, overwritten and deleted in the registry.
#include "klu/dialogs/assign/assign_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/keywords.h"
#include "kba/registry.h"
#include "klu/acquire/preset_save_dialog.h"
#include "klu/dialogs/assign/tests/assign_photos.h"
#include "klu/dialogs/search/tests/sheet_page.h"
#include "klu/shell/options/registry_values.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datetime_picker.h"
#include "platform/ui/dialog.h"
#include "platform/ui/month_calendar.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/registry.h"

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

namespace {

using TextPage = CAssignTextPPText;
constexpr wchar_t kKey[] = L"Dialogs\\AssignText";
constexpr int kTitle = 0, kAuthor = 1, kCopyright = 2, kCity = 4;

// Runs the steps on the host's idle moments, one after the other; a step that opens a modal
// window finds the next one waiting in it.
void Steps(std::vector<std::function<void()>> steps) {
  if (steps.empty()) return;
  null_host::WhenIdle([steps] {
    Steps(std::vector<std::function<void()>>(steps.begin() + 1, steps.end()));
    steps.front()();
  });
}

// The text of the active window's longest child: a message box's or warning's message.
std::wstring ActiveMessage() {
  std::wstring text;
  const HWND box = ::GetActiveWindow();
  for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t line[1024] = {};
    ::GetWindowTextW(child, line, 1024);
    if (wcslen(line) > text.size()) text = line;
  }
  return text;
}

void ClickInActive(int id) { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

class AssignDialogTest : public AssignPhotos {
 protected:
  HWND Page() const { return dialog_.m_pageText.m_hWnd; }
  HWND Sheet() const { return ::GetParent(Page()); }
  // Checks the text kind and types its text.
  void SetText(int field, const std::wstring& text) {
    SetButton(Page(), TextPage::kTextFields[field].checkId, true);
    ::SetDlgItemTextW(Page(), TextPage::kTextFields[field].valueId, text.c_str());
  }
  void SetRating(int stars) {
    SetButton(Page(), TextPage::kRatingCheckId, true);
    dynamic_cast<CExtRatingCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(Page(), TextPage::kRatingId)))
        ->SetRating(stars);
  }
  void SetLabel(const wchar_t* name) {
    SetButton(Page(), TextPage::kLabelCheckId, true);
    dynamic_cast<CExtColorLabelCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(Page(), TextPage::kLabelId)))
        ->SetValue(name, TRUE);
  }
  INT_PTR Run(const std::vector<IKdaItem*>& items, std::vector<std::function<void()>> steps) {
    dialog_.SetItems(items.data(), static_cast<int>(items.size()));
    dialog_.SetRegistryKey(kKey);
    Steps(std::move(steps));
    return dialog_.DoModal();
  }
  static std::function<void()> Ok() {
    return [] { ClickInActive(IDOK); };
  }

  CDlgAssign dialog_;
};

TEST_F(AssignDialogTest, WritesTheCheckedTextsRatingAndLabelAndNothingElse) {
  KELVO_NEED_CORPORA();
  const fs::path made = Photo("harbour.jpg", {"-XMP-dc:Title=Old", "-XMP-dc:Description=Kept"});
  const fs::path camera = dir_ / "camera.jpg";
  fs::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / "Canon.jpg", camera);
  fs::permissions(camera, fs::perms::owner_write, fs::perm_options::add);
  const auto madeBefore = AllTags(made), cameraBefore = AllTags(camera);
  std::vector<std::wstring> seen;
  const INT_PTR result = Run(Items({made, camera}), {[&] {
                               SetText(kTitle, L"{NAME} at dusk");
                               SetText(kAuthor, L"Ann Lee");
                               SetText(kCopyright, L"(c) Ann Lee");
                               SetText(kCity, L"Porto");
                               SetRating(4);
                               SetLabel(L"Red");
                               ClickInActive(IDOK);
                             }});
  EXPECT_EQ(result, IDOK);
  // Each photo gets the values in the records it holds (EXIF for the camera's photo, XMP for
  // the one without EXIF), and nothing else of it changes.
  using Tags = std::map<std::string, std::string>;
  const Tags madeWritten = {{"XMP-dc:Title", "harbour at dusk"}, {"XMP-dc:Creator", "Ann Lee"},
                            {"XMP-dc:Rights", "(c) Ann Lee"},    {"XMP-photoshop:City", "Porto"},
                            {"XMP-xmp:Rating", "4"},             {"XMP-xmp:Label", "Red"}};
  const Tags cameraWritten = {{"IFD0:ImageDescription", "camera at dusk"}, {"IFD0:Artist", "Ann Lee"},
                              {"IFD0:Copyright", "(c) Ann Lee"},          {"IFD0:Rating", "4"},
                              {"XMP-photoshop:City", "Porto"},            {"XMP-xmp:Rating", "4"},
                              {"XMP-xmp:Label", "Red"}};
  struct Case {
    fs::path photo;
    Tags before, written;
  };
  for (const Case& c : {Case{made, madeBefore, madeWritten}, Case{camera, cameraBefore, cameraWritten}}) {
    SCOPED_TRACE(c.photo.filename().string());
    const Tags after = AllTags(c.photo);
    for (const auto& [tag, value] : c.written) EXPECT_EQ(after.count(tag) ? after.at(tag) : "", value) << tag;
    for (const std::string& tag : Changed(c.before, after)) {
      // The XMP packet names its writer when it is made.
      EXPECT_TRUE(c.written.count(tag) || tag == "XMP-x:XMPToolkit") << tag << " changed";
    }
  }
  EXPECT_EQ(ExifValue(made, "XMP-dc:Description"), "Kept") << "an unchecked kind is left alone";
  // The settings of the run are the last used ones.
  EXPECT_EQ(LoadRegString(L"Dialogs\\AssignText\\LastUsed", L"City", L""), L"Porto");
  EXPECT_EQ(KbaLoadRegIntW(L"Dialogs\\AssignText\\LastUsed", L"Rating", -1, 0, 0, 0), 4);
}

// Keywords of the last used settings: the photos' keywords equal what exiftool makes of the
// same removal and addition on a copy, in both the photo's XMP and IPTC keywords; in the
// keywords-only mode the text page stays off whatever the settings say.
TEST_F(AssignDialogTest, KeywordsAsExiftoolAssignsThemAndTheKeywordsOnlyMode) {
  const std::string lastUsed = "Dialogs\\AssignText\\LastUsed";
  HKEYWORDSET remove = KimCreateKeywordSet(), add = KimCreateKeywordSet();
  KimAddKeywordW(remove, L"sea");
  KimAddKeywordW(add, L"sunset");
  KimAddKeywordW(add, L"dune");
  KimSaveRegKeywordSet(L"Dialogs\\AssignText\\LastUsed", L"SetRemove", remove, 0);
  KimSaveRegKeywordSet(L"Dialogs\\AssignText\\LastUsed", L"SetAdd", add, 0);
  KimDeleteKeywordSet(remove);
  KimDeleteKeywordSet(add);
  KbaSaveRegIntW(L"Dialogs\\AssignText\\LastUsed", L"BTitle", 1, 0);
  KbaSaveRegStringW(L"Dialogs\\AssignText\\LastUsed", L"Title", L"Never", 0);

  // Each photo's keywords are written where it holds them (XMP without any).
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    std::string record;
  };
  const Case cases[] = {
      {"xmp", {"-XMP-dc:Subject=sea", "-XMP-dc:Subject=dune", "-XMP-dc:Subject=rock"}, "XMP-dc:Subject"},
      {"iptc", {"-IPTC:Keywords=sea", "-IPTC:Keywords=Sea", "-IPTC:Keywords=rock"}, "IPTC:Keywords"},
      {"none", {}, "XMP-dc:Subject"},
  };
  std::vector<fs::path> ours, theirs;
  for (const Case& c : cases) {
    ours.push_back(Photo(std::string(c.name) + ".jpg", c.tags));
    theirs.push_back(dir_ / (std::string(c.name) + "-exiftool.jpg"));
    fs::copy_file(ours.back(), theirs.back());
    std::vector<std::string> args{"-q", "-overwrite_original"};
    for (const char* change : {"-=sea", "-=sunset", "+=sunset", "-=dune", "+=dune"}) args.push_back("-" + c.record + change);
    args.push_back(theirs.back().string());
    const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", args);
    ASSERT_EQ(tool.exit_code, 0) << tool.err;
  }
  dialog_.SetKeywordsOnly(1);
  bool titleOff = false, titleDisabled = false;
  EXPECT_EQ(Run(Items(ours), {[&] {
              const int box = TextPage::kTextFields[kTitle].checkId;
              titleOff = ::IsDlgButtonChecked(Page(), box) != BST_CHECKED;
              titleDisabled = !::IsWindowEnabled(::GetDlgItem(Page(), box));
              ClickInActive(IDOK);
            }}),
            IDOK);
  EXPECT_TRUE(titleOff && titleDisabled) << "keywords only: the text page's boxes are off and disabled";
  // exiftool puts what it adds first; the page adds at the end. The keywords are the same.
  const auto sorted = [](const fs::path& photo, const std::string& tag) {
    std::vector<std::string> keywords;
    std::string list = ExifValue(photo, tag) + ", ";
    for (size_t at = 0, next; (next = list.find(", ", at)) != std::string::npos; at = next + 2) {
      if (next > at) keywords.push_back(list.substr(at, next - at));
    }
    std::sort(keywords.begin(), keywords.end());
    return keywords;
  };
  for (size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(ExifValue(ours[i], "XMP-dc:Title"), "");
    EXPECT_EQ(sorted(ours[i], cases[i].record), sorted(theirs[i], cases[i].record));
    EXPECT_FALSE(sorted(ours[i], cases[i].record).empty());
  }
  EXPECT_EQ(ExifValue(ours[0], "XMP-dc:Subject").rfind("rock, ", 0), 0u) << "the photo's own keywords stay first";
  EXPECT_EQ(ExifValue(ours[1], "IPTC:Keywords").rfind("Sea, rock, ", 0), 0u) << "Sea is not sea";
}

// The date page: the date taken and digitized moved as exiftool moves them on a copy, the
// modification date left alone, a fixed date set also on a photo without one, which the
// shifts leave without one, and the day count between the calendars.
TEST_F(AssignDialogTest, DatesMoveAsExiftoolShiftsThem) {
  using Page = CAssignTextPPDateTime;
  struct Case {
    const char* name;
    bool fixed, shiftTime, back, shiftDate;
    SYSTEMTIME shift;                 // time of day read as the time shift
    std::vector<std::string> theirs;  // exiftool's shift of the same dates
    std::string dayCount;
  };
  const SYSTEMTIME hourAndHalf = {1999, 7, 3, 28, 1, 30, 0, 0}, hour = {1999, 7, 3, 28, 1, 0, 0, 0};
  const Case cases[] = {
      {"back by 01:30 across midnight", false, true, true, false, hourAndHalf,
       {"-DateTimeOriginal-=1:30:00", "-CreateDate-=1:30:00"}, "0 days"},
      {"an hour on and two days back", false, true, false, true, hour,
       {"-DateTimeOriginal-=0:0:1 23:00:00", "-CreateDate-=0:0:1 23:00:00"}, "-2 days"},
      {"a fixed date, then shifted an hour", true, true, false, false, hour,
       {"-DateTimeOriginal=2020:02:29 13:34:56", "-CreateDate=2020:02:29 13:34:56"}, "0 days"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = std::to_string(&c - cases);
    const fs::path dated = Photo(stem + ".jpg", {"-DateTimeOriginal=2024:05:03 01:00:00",
                                                 "-CreateDate=2024:05:03 01:00:00", "-ModifyDate=2024:06:01 10:00:00"});
    const fs::path undated = Photo(stem + "-undated.jpg", {"-Artist=someone"});
    const fs::path copy = dir_ / (stem + "-exiftool.jpg");
    fs::copy_file(dated, copy);
    std::vector<std::string> args{"-q", "-overwrite_original"};
    args.insert(args.end(), c.theirs.begin(), c.theirs.end());
    args.push_back(copy.string());
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", args).exit_code, 0);

    CDlgAssign dialog;
    std::wstring dayCount;
    const std::vector<IKdaItem*> items = Items({dated, undated});
    dialog.SetItems(items.data(), 2);
    Steps({[&] {
      const HWND page = dialog.m_pageDateTime.m_hWnd;
      SetButton(page, Page::kSetFixedId, c.fixed);
      SetButton(page, Page::kShiftTimeId, c.shiftTime);
      SetButton(page, Page::kShiftBackId, c.back);
      SetButton(page, Page::kShiftDateId, c.shiftDate);
      const SYSTEMTIME fixedDay = {2020, 2, 6, 29, 0, 0, 0, 0}, fixedTime = {2020, 2, 6, 29, 12, 34, 56, 0};
      const SYSTEMTIME source = {2024, 5, 5, 3, 0, 0, 0, 0}, target = {2024, 5, 3, 1, 0, 0, 0, 0};
      ::SendDlgItemMessageW(page, Page::kFixedDateId, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&fixedDay));
      ::SendDlgItemMessageW(page, Page::kFixedTimeId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&fixedTime));
      ::SendDlgItemMessageW(page, Page::kTimeShiftId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&c.shift));
      ::SendDlgItemMessageW(page, Page::kSourceDateId, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&source));
      ::SendDlgItemMessageW(page, Page::kTargetDateId, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&target));
      // The calendars tell the page of a pick; the day count follows it.
      NMSELCHANGE change{};
      change.nmhdr = NMHDR{::GetDlgItem(page, Page::kTargetDateId), Page::kTargetDateId, MCN_SELCHANGE};
      ::SendMessageW(page, WM_NOTIFY, Page::kTargetDateId, reinterpret_cast<LPARAM>(&change));
      dayCount = ItemText(page, Page::kDayCountId);
      ClickInActive(IDOK);
    }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(kp::WideToUtf8(dayCount), c.dayCount);
    for (const char* tag : {"ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate", "IFD0:ModifyDate"}) {
      EXPECT_EQ(ExifValue(dated, tag), ExifValue(copy, tag)) << tag;
    }
    EXPECT_EQ(ExifValue(dated, "IFD0:ModifyDate"), "2024:06:01 10:00:00");
    // The fixed date is set on a photo without one too, and the shifts move what it holds by
    // then; a photo without a date is left without by the shifts.
    EXPECT_EQ(ExifValue(undated, "ExifIFD:DateTimeOriginal"), c.fixed ? ExifValue(copy, "ExifIFD:DateTimeOriginal") : "");
  }
}

int Int(const wchar_t* key, const wchar_t* name) { return KbaLoadRegIntW(key, name, -1, 0, 0, 0); }

bool KeyExists(const wchar_t* key) {
  const HKEY root = KbaGetRegRootKey(0, 1);
  HKEY opened = nullptr;
  const bool exists = RegOpenKeyExW(root, key, 0, KEY_READ, &opened) == ERROR_SUCCESS;
  if (opened != nullptr) RegCloseKey(opened);
  RegCloseKey(root);
  return exists;
}

// A preset saved with the page's values, a change by the user taking the selection away from
// it, the preset overwritten after the question (count and key counter unchanged), and the
// only preset deleted: the defaults entry selected and the page back at its defaults.
TEST_F(AssignDialogTest, PresetsAreSavedOverwrittenAndDeleted) {
  const int combo = CDlgAssign::kPresetsId;
  int selectedAtOpen = -1, selectedAfterSave = -1, selectedAfterChange = 0, selectedAfterDelete = -1;
  bool deleteEnabled = false;
  std::wstring questions, titleAfterDelete = L"?";
  int titleBoxAfterDelete = -1;
  const auto selected = [&] { return static_cast<int>(::SendDlgItemMessageW(dialog_.m_hWnd, combo, CB_GETCURSEL, 0, 0)); };
  Run(Items({Photo("a.jpg")}),
      {[&] {
         selectedAtOpen = selected();
         SetText(kTitle, L"Harbour");
         SetRating(3);
         ClickInActive(CDlgAssign::kSavePresetId);
       },
       [&] {
         ::SetDlgItemTextW(::GetActiveWindow(), CPresetSaveDialog::kNameId, L"Coast");
         ClickInActive(IDOK);
       },
       [&] {
         selectedAfterSave = selected();
         deleteEnabled = ::IsWindowEnabled(::GetDlgItem(dialog_.m_hWnd, CDlgAssign::kDeletePresetId));
         SetText(kTitle, L"Quay");
       },
       [&] {
         selectedAfterChange = selected();
         ClickInActive(CDlgAssign::kSavePresetId);
       },
       [&] {
         ::SetDlgItemTextW(::GetActiveWindow(), CPresetSaveDialog::kNameId, L"Coast");
         ClickInActive(IDOK);
       },
       [&] {
         questions += ActiveMessage() + L"\n";
         ClickInActive(IDYES);
       },
       [&] { ClickInActive(CDlgAssign::kDeletePresetId); },
       [&] {
         questions += ActiveMessage() + L"\n";
         ClickInActive(IDYES);
       },
       [&] {
         selectedAfterDelete = selected();
         titleAfterDelete = ItemText(Page(), TextPage::kTextFields[kTitle].valueId);
         titleBoxAfterDelete = ::IsDlgButtonChecked(Page(), TextPage::kTextFields[kTitle].checkId);
         ClickInActive(IDCANCEL);
       }});
  EXPECT_EQ(selectedAtOpen, 0) << "the last used entry, which the pages show, until the user changes something";
  EXPECT_EQ(selectedAfterSave, 2) << "the new preset follows the two fixed entries";
  EXPECT_TRUE(deleteEnabled);
  EXPECT_EQ(selectedAfterChange, -1) << "a change by the user leaves no preset selected";
  EXPECT_EQ(questions,
            L"A preset named \"Coast\" exists already. Do you want to replace it?\n"
            L"Do you want to delete the preset \"Coast\"?\n");
  EXPECT_EQ(selectedAfterDelete, 1) << "deleting the only preset selects the defaults";
  EXPECT_EQ(titleAfterDelete, L"");
  EXPECT_EQ(titleBoxAfterDelete, BST_UNCHECKED);
  EXPECT_EQ(Int(L"Dialogs\\AssignText\\Manager", L"count"), 0);
  EXPECT_EQ(Int(L"Dialogs\\AssignText\\Manager", L"unique"), 1) << "the key counter only grows";
  EXPECT_FALSE(KeyExists(L"Dialogs\\AssignText\\Preset0"));
}

// Before a checked empty text erases the photos' value the once-only warning asks: Cancel
// keeps the dialog open with nothing written, OK clears the value. A page switched off by its
// tab changes nothing.
TEST_F(AssignDialogTest, AnEmptyCheckedTextAsksBeforeErasingAndAnUncheckedPageChangesNothing) {
  const fs::path photo = Photo("erase.jpg", {"-XMP-dc:Title=Old", "-XMP-dc:Subject=kept"});
  std::wstring warning;
  bool stillOpen = false;
  EXPECT_EQ(Run(Items({photo}), {[&] {
                                   SetText(kTitle, L"");
                                   ClickInActive(IDOK);
                                 },
                                 [&] {
                                   warning = ActiveMessage();
                                   ClickInActive(IDCANCEL);
                                 },
                                 [&] {
                                   stillOpen = ::IsWindowVisible(dialog_.m_hWnd) != FALSE;
                                   ClickInActive(IDOK);
                                 },
                                 [&] { ClickInActive(IDOK); }}),
            IDOK);
  EXPECT_NE(warning.find(L"will be erased"), std::wstring::npos) << kp::WideToUtf8(warning);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Title"), "");

  // The text page's tab switched off: its checked title is not written.
  CDlgAssign second;
  const std::vector<IKdaItem*> items = {items_.back().Get()};
  second.SetItems(items.data(), 1);
  Steps({[&] {
    const HWND page = second.m_pageText.m_hWnd;
    SetButton(page, TextPage::kTextFields[kTitle].checkId, true);
    ::SetDlgItemTextW(page, TextPage::kTextFields[kTitle].valueId, L"New");
    SetPageOn(::GetParent(page), 0, false);
    ClickInActive(IDOK);
  }});
  EXPECT_EQ(second.DoModal(), IDOK);
  EXPECT_EQ(second.m_pageText.m_nChecked, 0);
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Title"), "");
  EXPECT_EQ(ExifValue(photo, "XMP-dc:Subject"), "kept");
}
}  // namespace
