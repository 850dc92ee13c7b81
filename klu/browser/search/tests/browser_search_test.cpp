// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's filter and search on the headless host over real folders of ImageMagick photos
// tagged by exiftool (ratings, labels, dates taken, keywords, positions, apertures, a title): a
// table of filters with what the folder shows after each, typed into the real filter sheet's
// pages (name, dates, size, information, keywords, camera data, position, text); clearing the
// filter brings the whole folder back; the filter info bar over the thumbnails while the user's
// conditions hold, whose buttons are clicked; changed formats options that become the folder's
// type filter and changed folder options that show the location in the address bar again; a
// search typed into the search sheet against a `find` listing of the same tree, with its bar and
// status texts; the escape command; and an archive-like query whose filter gives way to the one
// put aside at the next opening.
#include "klu/browser/browser_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "kba/folder_api.h"
#include "kba/kim_info.h"
#include "kba/media_formats.h"
#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/dialogs/search/search_sheet.h"
#include "klu/dialogs/search/tests/sheet_page.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// The date and size page's tab and the text page's, after the fixed first page.
constexpr int kDateTab = 1;
constexpr int kInfoTab = 2;
constexpr int kKeywordsTab = 3;
constexpr int kCameraTab = 4;
constexpr int kGpsTab = 5;
constexpr int kTextTab = 6;

using Names = std::set<std::string>;

// A photo made by ImageMagick and tagged by exiftool with the time it was taken and the time of
// its file; empty values are left out.
void MakeTaggedPhoto(const fs::path& path, const std::string& rating, const std::string& taken,
                     const std::string& changed, const std::string& keywords) {
  browser_test::MakePhoto(path, "48x32");
  std::vector<std::string> args = {"exiftool", "-q", "-overwrite_original", "-sep", ", "};
  if (!rating.empty()) args.push_back("-XMP:Rating=" + rating);
  if (!taken.empty()) args.push_back("-DateTimeOriginal=" + taken);
  if (!changed.empty()) args.push_back("-FileModifyDate=" + changed);
  if (!keywords.empty()) args.push_back("-XMP-dc:Subject=" + keywords);
  if (args.size() == 5) return;
  args.push_back(path.string());
  const auto run = kelvo::test::RunProgram("/usr/bin/env", args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
}

// The lines a program prints, each as a file name relative to `base`.
Names ListedBy(const std::vector<std::string>& command, const fs::path& base) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", command);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  Names names;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) names.insert(fs::path(line).lexically_relative(base).string());
  }
  return names;
}

// What an update handler set.
struct CommandState : CCmdUI {
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
  BOOL enabled = TRUE;
  int checked = -1;
};

class BrowserSearchTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot("Software\\KelvoBrowserSearchTest");
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    SetShellObjects({.coordinator = &coordinator_, .mediaContext = context_});
    SetAppMediaContext(context_);
    root_ = kelvo::test::MakeTempDir("search");
    photos_ = root_ / "photos";
    fs::create_directories(photos_);
    MakeTaggedPhoto(photos_ / "beach.jpg", "5", "2021:06:01 10:00:00", "2021:06:01 10:00:00", "beach");
    MakeTaggedPhoto(photos_ / "city.jpg", "2", "2019:03:10 12:00:00", "2021:03:10 12:00:00", "city");
    MakeTaggedPhoto(photos_ / "both.jpg", "", "2023:01:05 08:30:00", "2019:01:05 08:30:00", "beach, city");
    browser_test::MakePhoto(photos_ / "plain.png", "48x32");
    main_ = CreateWindowExW(0, log_.ClassName().c_str(), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(browser_.CreateIn(CWnd::FromHandle(main_), 1));
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
  }
  void TearDown() override {
    browser_.DestroyWindow();
    browserObject_.reset();
    DestroyWindow(main_);
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    StartedMediaTest::TearDown();
    fs::remove_all(root_);
  }

  // The names of the items the folder shows, relative to `base`.
  Names Shown(const fs::path& base) {
    Names names;
    IKdaFolder* folder = browser_.Folder().GetFolder();
    if (folder == nullptr) return names;
    for (KDAITEM handle : browser_.Folder().GetItemArray(KDA_LIST_ITEMS)) {
      kp::ComPtr<IKdaItem> item;
      wchar_t path[MAX_PATH] = {};
      if (SUCCEEDED(folder->GetItem(handle, item.Put(), 5)) && item->GetFilePath(path, MAX_PATH) == S_OK) {
        names.insert(fs::path(kp::WideToUtf8(path)).lexically_relative(base).string());
      }
    }
    return names;
  }
  // How many of the folder's items have a cell in the thumbnail control.
  size_t LaidOut() {
    size_t cells = 0;
    for (KDAITEM handle : browser_.Folder().GetItemArray(KDA_LIST_ITEMS)) {
      if (browser_.Thumbs().GetItemEntry(handle, nullptr)) ++cells;
    }
    return cells;
  }
  // Waits until the folder has listed everything and shows those names.
  bool ShowsOnly(const Names& wanted, const fs::path& base) {
    return browser_test::WaitUntil(
        [&] { return browser_.Folder().GetFolder()->IsSourceComplete() && Shown(base) == wanted; }, true);
  }
  std::string Pane0() const { return kp::WideToUtf8(std::wstring(browser_.GetStatusPaneText(0))); }

  // Answers the next sheet: types the pattern, chooses the folders (when given) and presses OK or
  // Cancel; `caption` receives the sheet's title.
  void AnswerSheet(const std::wstring& pattern, const std::vector<std::wstring>& folders, bool ok,
                   std::wstring* caption,
                   const std::function<void(HWND sheet)>& pages = nullptr) {
    null_host::WhenIdle([=] {
      const HWND sheet = ::GetActiveWindow();
      const HWND page = SheetPageWith(sheet, CSearchFilePage::kPatternId);
      ASSERT_NE(page, nullptr);
      if (caption != nullptr) {
        wchar_t title[128] = {};
        ::GetWindowTextW(sheet, title, 128);
        *caption = title;
      }
      ::SetDlgItemTextW(page, CSearchFilePage::kPatternId, pattern.c_str());
      ChooseLocations(page, folders);
      // The other pages as the row wants them; without a wish, switched off.
      if (pages) {
        pages(sheet);
      } else {
        for (const int tab : {kDateTab, kInfoTab, kKeywordsTab, kCameraTab, kGpsTab, kTextTab}) SetPageOn(sheet, tab, false);
      }
      ::SendDlgItemMessageW(sheet, ok ? IDOK : IDCANCEL, BM_CLICK, 0, 0);
    });
  }
  void Command(UINT id) { ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, id, 0); }
  // The top of the thumbnails and the bottom of a bar, in the browser's client area.
  int ThumbsTop() {
    CRect thumbs;
    browser_.Thumbs().GetWindowRect(&thumbs);
    browser_.ScreenToClient(&thumbs);
    return thumbs.top;
  }
  // Where the view below the rebar, with the address combo in its bar, begins.
  int ViewTop() {
    CRect rebar;
    browser_.GetReBar().GetWindowRect(&rebar);
    browser_.ScreenToClient(&rebar);
    return rebar.bottom;
  }
  int BarBottom(CKluBrowserBar& bar) {
    CRect place;
    bar.GetWindowRect(&place);
    browser_.ScreenToClient(&place);
    return place.bottom;
  }
  // Clicks the middle of a bar's button through the pointer.
  void ClickBarButton(CKluBrowserBar& bar, int index) {
    CRect place;
    bar.Button(index).GetWindowRect(&place);
    null_host::Click(POINT{place.CenterPoint().x, place.CenterPoint().y});
  }
  bool ClearFilterEnabled() {
    CommandState state;
    state.m_nID = CKluBrowser::kClearFilterCommand;
    EXPECT_TRUE(browser_.OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr));
    return state.enabled;
  }

  null_host::MessageLog log_{L"BrowserSearchTestMain"};
  HINSTANCE module_ = nullptr;
  CKluCoordinator coordinator_;
  fs::path root_, photos_;
  HWND main_ = nullptr;
  // The browser keeps the pictures its thumbnails were drawn with until it is deleted; it goes in
  // TearDown, before the library stops, as the application's panel deletes it with its window.
  std::optional<CKluBrowser> browserObject_;
  CKluBrowser& browser_ = browserObject_.emplace();
};

// Each row sets conditions that no page of the sheet holds yet straight on the browser filter,
// then types the file-name pattern into the filter sheet, fills its other pages and presses OK.
using PagesFill = std::function<void(HWND sheet)>;
struct FilterRow {
  const char* what;
  std::wstring pattern;
  std::function<void(IKdaFilter*)> conditions;
  Names shown;
  PagesFill pages;
};

// Switches only the page of tab `on` on, among the date, the information and the text pages.
void OnlyPage(HWND sheet, int on) {
  for (const int tab : {kDateTab, kInfoTab, kKeywordsTab, kCameraTab, kGpsTab, kTextTab}) SetPageOn(sheet, tab, tab == on);
}

// The information page with no text: a rating comparison (0 any, 1 at least, 2 at most,
// 3 exactly) of that many stars, and only the label squares given checked.
PagesFill Information(int comparison, int stars, std::vector<int> squares = {}) {
  return [=](HWND sheet) {
    using E = CSearchExifPage;
    OnlyPage(sheet, kInfoTab);
    const HWND page = SheetPageWith(sheet, E::kComparisonId);
    ::SendDlgItemMessageW(page, E::kClearId, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(page, E::kComparisonId, CB_SETCURSEL, comparison, 0);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(E::kComparisonId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, E::kComparisonId)));
    if (comparison != 0) ClickCell(::GetDlgItem(page, E::kRatingId), stars, CExtRatingCtrl::kCellSize);
    const HWND labels = ::GetDlgItem(page, E::kLabelsId);
    if (auto* control = dynamic_cast<CExtColorLabelCtrl*>(CWnd::FromHandlePermanent(labels))) control->ClearChecked();
    for (const int square : squares) ClickCell(labels, square, CExtColorLabelCtrl::kPitch);
  };
}

// The date page on a range of whole years (0: that end open), of the modified (kind 0) or the
// taken (kind 1) time.
PagesFill DateRange(int kind, int fromYear, int toYear) {
  return [=](HWND sheet) {
    using D = CSearchDatePage;
    OnlyPage(sheet, kDateTab);
    const HWND page = SheetPageWith(sheet, D::kDateId);
    SetButton(page, D::kDateId, true);
    SetButton(page, D::kSizeId, false);
    ::SendDlgItemMessageW(page, D::kDateKindId, CB_SETCURSEL, kind, 0);
    SetButton(page, D::kRangeChoiceId, true);
    SetButton(page, D::kFromOnId, fromYear != 0);
    SetButton(page, D::kToOnId, toYear != 0);
    if (fromYear != 0) SetPickedDay(page, D::kFromId, fromYear, 1, 1);
    if (toYear != 0) SetPickedDay(page, D::kToId, toYear, 12, 31);
  };
}

// The keywords page: a mode (0 all, 1 any, 2 none of them, 3 without keywords) and the text.
PagesFill KeywordsPage(int mode, const wchar_t* text) {
  return [=](HWND sheet) {
    using K = CSearchKeywordsPage;
    OnlyPage(sheet, kKeywordsTab);
    const HWND page = SheetPageWith(sheet, K::kModeId);
    ::SetDlgItemTextW(page, K::kTextId, text);
    ::SendDlgItemMessageW(page, K::kModeId, CB_SETCURSEL, mode, 0);
  };
}

// The camera data page with one comparison (its combo index) against a typed value.
PagesFill CameraData(int modeId, int mode, int valueId, const wchar_t* value) {
  return [=](HWND sheet) {
    using A = CSearchAdvExifPg;
    OnlyPage(sheet, kCameraTab);
    const HWND page = SheetPageWith(sheet, A::kApertureModeId);
    for (const int id : {A::kApertureModeId, A::kExposureModeId, A::kIsoModeId, A::kCompensationModeId,
                         A::kFlashModeId, A::kFocalModeId, A::kSimilarModeId}) {
      ::SendDlgItemMessageW(page, id, CB_SETCURSEL, id == modeId ? mode : 0, 0);
    }
    ::SetDlgItemTextW(page, valueId, value);
  };
}

// The position page: a point north and east in degrees, minutes and seconds, and a distance.
PagesFill Position(const wchar_t* latDeg, const wchar_t* latMin, const wchar_t* latSec, const wchar_t* lonDeg,
                   const wchar_t* lonMin, const wchar_t* distance) {
  return [=](HWND sheet) {
    using G = CSearchGPSPage;
    OnlyPage(sheet, kGpsTab);
    const HWND page = SheetPageWith(sheet, G::kLatRefId);
    const std::pair<int, const wchar_t*> typed[] = {{G::kLatDegId, latDeg}, {G::kLatMinId, latMin},
                                                    {G::kLatSecId, latSec}, {G::kLonDegId, lonDeg},
                                                    {G::kLonMinId, lonMin}, {G::kLonSecId, L"0"},
                                                    {G::kDistanceId, distance}};
    for (const auto& [id, text] : typed) {
      ::SetWindowTextW(::GetDlgItem(::GetDlgItem(page, id), kValueEditId), text);
    }
    ::SendDlgItemMessageW(page, G::kLatRefId, CB_SETCURSEL, 0, 0);
    ::SendDlgItemMessageW(page, G::kLonRefId, CB_SETCURSEL, 0, 0);
  };
}

// The size part of the date page: at most that many kB.
PagesFill AtMostKb(int kb) {
  return [=](HWND sheet) {
    using D = CSearchDatePage;
    OnlyPage(sheet, kDateTab);
    const HWND page = SheetPageWith(sheet, D::kDateId);
    SetButton(page, D::kDateId, false);
    SetButton(page, D::kSizeId, true);
    SetButton(page, D::kSizeChoiceIds[3], true);
    ::SendDlgItemMessageW(page, D::kSizeComparisonId, CB_SETCURSEL, 1, 0);
    ::SetWindowTextW(::GetDlgItem(::GetDlgItem(page, D::kSizeKbId), kValueEditId), std::to_wstring(kb).c_str());
  };
}

// The text page's first row: the field contains the text.
PagesFill TextRow(int field, const wchar_t* text) {
  return [=](HWND sheet) {
    using T = CSearchTextPage;
    OnlyPage(sheet, kTextTab);
    const HWND page = SheetPageWith(sheet, T::kModeId);
    ::SetDlgItemTextW(page, T::TextId(1), text);
    SelectComboData(page, T::FieldId(1), field);
    SelectComboData(page, T::ComparisonId(1), 4);
  };
}

TEST_F(BrowserSearchTest, FiltersTypedIntoTheSheetNarrowTheFolderAndClearingBringsItAllBack) {
  const Names all = {"beach.jpg", "both.jpg", "city.jpg", "plain.png"};
  // The tags the rows count on, as exiftool reads them.
  const auto listedIf = [this](const std::string& condition) {
    return ListedBy({"exiftool", "-q", "-ext", "jpg", "-if", condition, "-p", "$Directory/$FileName", photos_.string()},
                    photos_);
  };
  EXPECT_EQ(ListedBy({"exiftool", "-q", "-if", "$XMP:Rating >= 4", "-p", "$Directory/$FileName", photos_.string()},
                     photos_),
            Names({"beach.jpg"}));
  const Names rated4 = listedIf("$XMP:Rating >= 4");
  const Names ratedUpTo2 = listedIf("$XMP:Rating and $XMP:Rating >= 1 and $XMP:Rating <= 2");
  const Names unrated = listedIf("not $XMP:Rating");
  // The first label of the label table on two JPEGs, as the information page's first label
  // square names it.
  sLabelInfo table[kInfoMaxLabels] = {};
  int labelCount = CExtColorLabelCtrl::kSquares - 1;
  ASSERT_TRUE(KimInfoGetLabelInfo(&labelCount, table));
  const std::string label = kp::WideToUtf8(table[0].name);
  ASSERT_FALSE(label.empty());
  for (const char* name : {"city.jpg", "both.jpg"}) {
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", {"exiftool", "-q", "-P", "-overwrite_original",
                                                        "-XMP:Label=" + label, (photos_ / name).string()})
                  .exit_code,
              0);
  }
  const Names labelled = listedIf("$XMP:Label eq '" + label + "'");
  EXPECT_EQ(labelled, Names({"city.jpg", "both.jpg"}));
  EXPECT_EQ(unrated, Names({"both.jpg"}));
  const Names beachAndCity = listedIf("$XMP-dc:Subject =~ /beach/ and $XMP-dc:Subject =~ /city/");
  const Names noBeach = listedIf("not $XMP-dc:Subject or $XMP-dc:Subject !~ /beach/");
  const Names noKeywords =
      ListedBy({"exiftool", "-q", "-if", "not $XMP-dc:Subject", "-p", "$Directory/$FileName", photos_.string()}, photos_);
  EXPECT_EQ(noKeywords, Names({"plain.png"}));
  // Positions: the beach in the south, the city 500 km to the north; the photos within about
  // 10 km of the beach, as exiftool reads their positions.
  for (const auto& [name, latitude, longitude] :
       {std::tuple{"beach.jpg", "48.1417", "11.5667"}, std::tuple{"city.jpg", "52.52", "13.405"}}) {
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", {"exiftool", "-q", "-P", "-overwrite_original",
                                                        std::string("-GPSLatitude=") + latitude, "-GPSLatitudeRef=N",
                                                        std::string("-GPSLongitude=") + longitude,
                                                        "-GPSLongitudeRef=E", (photos_ / name).string()})
                  .exit_code,
              0);
  }
  const Names nearBeach = ListedBy({"exiftool", "-q", "-n", "-if",
                                    "$GPSLatitude and abs($GPSLatitude - 48.1417) < 0.09 and "
                                    "abs($GPSLongitude - 11.5667) < 0.13",
                                    "-p", "$Directory/$FileName", photos_.string()},
                                   photos_);
  EXPECT_EQ(nearBeach, Names({"beach.jpg"}));
  // Apertures for the camera data page, and the photos taken at f/5.6 or narrower.
  for (const auto& [name, aperture] : {std::pair{"beach.jpg", "2.8"}, {"city.jpg", "8"}, {"both.jpg", "5.6"}}) {
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", {"exiftool", "-q", "-P", "-overwrite_original",
                                                        std::string("-FNumber=") + aperture, (photos_ / name).string()})
                  .exit_code,
              0);
  }
  const Names narrow =
      ListedBy({"exiftool", "-q", "-n", "-if", "$FNumber and $FNumber >= 5.6", "-p", "$Directory/$FileName",
                photos_.string()},
               photos_);
  EXPECT_EQ(narrow, Names({"city.jpg", "both.jpg"}));
  EXPECT_EQ(ListedBy({"exiftool", "-q", "-if", "$XMP-dc:Subject =~ /beach/", "-p", "$Directory/$FileName",
                      photos_.string()},
                     photos_),
            Names({"beach.jpg", "both.jpg"}));
  EXPECT_EQ(ListedBy({"exiftool", "-q", "-if", "$DateTimeOriginal ge '2020' and $DateTimeOriginal lt '2023'", "-p",
                      "$Directory/$FileName", photos_.string()},
                     photos_),
            Names({"beach.jpg"}));
  EXPECT_EQ(ListedBy({"find", photos_.string(), "-name", "*.jpg", "-newermt", "2020-01-01", "!", "-newermt",
                      "2022-12-31"},
                     photos_),
            Names({"beach.jpg", "city.jpg"}));

  // A title for the text page, and the JPEGs no larger than the smallest one's whole kB, as
  // exiftool and find see them.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", {"exiftool", "-q", "-P", "-overwrite_original", "-XMP-dc:Title=A sunny day",
                                                      (photos_ / "beach.jpg").string()})
                .exit_code,
            0);
  EXPECT_EQ(ListedBy({"exiftool", "-q", "-if", "$XMP-dc:Title =~ /sunny/i", "-p", "$Directory/$FileName",
                      photos_.string()},
                     photos_),
            Names({"beach.jpg"}));
  uintmax_t least = UINTMAX_MAX;
  for (const char* name : {"beach.jpg", "both.jpg", "city.jpg"}) least = std::min(least, fs::file_size(photos_ / name));
  const int smallestKb = static_cast<int>((least + 1023) / 1024);
  const Names smallest = ListedBy(
      {"find", photos_.string(), "-name", "*.jpg", "-size", "-" + std::to_string(smallestKb * 1024 + 1) + "c"}, photos_);
  ASSERT_FALSE(smallest.empty());

  browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
  ASSERT_TRUE(ShowsOnly(all, photos_));
  const auto none = [](IKdaFilter*) {};
  const FilterRow rows[] = {
      {"pattern", L"*.jpg", none, {"beach.jpg", "both.jpg", "city.jpg"}},
      {"part of a name", L"b", none, {"beach.jpg", "both.jpg"}},
      {"any name", L"*.*", none, all},
      {"rating at least 4", L"", none, rated4, Information(1, 4)},
      {"rating exactly 2", L"*.jpg", none, {"city.jpg"}, Information(3, 2)},
      {"rated at most 2, unrated left out", L"*.jpg", none, ratedUpTo2, Information(2, 2)},
      {"unrated", L"*.jpg", none, unrated, Information(3, 0)},
      {"the first label", L"", none, labelled, Information(0, 0, {1})},
      {"any of the keywords", L"", none, {"beach.jpg", "both.jpg"}, KeywordsPage(1, L"beach")},
      {"all of the keywords", L"", none, beachAndCity, KeywordsPage(0, L"city beach")},
      {"none of the keywords", L"*.jpg", none, noBeach, KeywordsPage(2, L"beach")},
      {"without any keyword", L"", none, noKeywords, KeywordsPage(3, L"beach")},
      {"an aperture of at least f/5.6", L"", none, narrow, CameraData(CSearchAdvExifPg::kApertureModeId, 1,
                                                                      CSearchAdvExifPg::kApertureId, L"5.6")},
      {"within 10 km of a position", L"", none, nearBeach, Position(L"48", L"8", L"30", L"11", L"34", L"10")},
      {"taken in 2020-2022", L"*.jpg", none, {"beach.jpg"}, DateRange(1, 2020, 2022)},
      {"taken from 2020 on", L"*.jpg", none, {"beach.jpg", "both.jpg"}, DateRange(1, 2020, 0)},
      {"changed in 2020-2022", L"*.jpg", none, {"beach.jpg", "city.jpg"}, DateRange(0, 2020, 2022)},
      {"at most the size of the smallest JPEG", L"*.jpg", none, smallest, AtMostKb(smallestKb)},
      {"a title containing \"sunny\"", L"", none, {"beach.jpg"}, TextRow(4, L"sunny")},
  };
  for (const FilterRow& row : rows) {
    SCOPED_TRACE(row.what);
    browser_.BrowserFilter()->Reset(0xFFFC);
    row.conditions(browser_.BrowserFilter());
    std::wstring caption;
    AnswerSheet(row.pattern, {}, true, &caption, row.pages);
    Command(CKluBrowser::kFilterDialogCommand);
    EXPECT_EQ(caption, LoadText(30267));
    EXPECT_TRUE(ShowsOnly(row.shown, photos_)) << testing::PrintToString(Shown(photos_));
    EXPECT_EQ(LaidOut(), row.shown.size());
  }

  // Cancel changes nothing; the clearing command clears without asking and shows every photo.
  AnswerSheet(L"*.png", {}, false, nullptr);
  Command(CKluBrowser::kFilterDialogCommand);
  EXPECT_TRUE(ShowsOnly(std::rbegin(rows)->shown, photos_));
  ASSERT_TRUE(ClearFilterEnabled());
  Command(CKluBrowser::kClearFilterCommand);
  EXPECT_TRUE(ShowsOnly(all, photos_));
  EXPECT_EQ(LaidOut(), all.size());
  EXPECT_TRUE(browser_.IsFilterEmpty());
  EXPECT_FALSE(ClearFilterEnabled());
  // Without conditions the clearing command opens the filter sheet.
  AnswerSheet(L"*.png", {}, true, nullptr);
  Command(CKluBrowser::kClearFilterCommand);
  EXPECT_TRUE(ShowsOnly({"plain.png"}, photos_));
}

TEST_F(BrowserSearchTest, QuickAndTypeFiltersFollowTheKeywordsAndTheFormats) {
  browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
  ASSERT_TRUE(ShowsOnly({"beach.jpg", "both.jpg", "city.jpg", "plain.png"}, photos_));
  struct QuickRow {
    UINT command;
    const wchar_t* keywords;  // double-zero list
    BOOL answer;
    Names shown;
  };
  const QuickRow rows[] = {
      {10489, L"beach\0city\0", TRUE, {"both.jpg"}},
      {10492, L"beach\0city\0", TRUE, {"beach.jpg", "both.jpg", "city.jpg"}},
      {10491, L"beach\0", TRUE, {"city.jpg", "plain.png"}},
      {10492, L"", FALSE, {"city.jpg", "plain.png"}},  // refused: the last filter stays
      {10490, L"beach\0", TRUE, {"plain.png"}},        // photos without keywords; the list is cleared
      {10493, nullptr, TRUE, {"beach.jpg", "both.jpg", "city.jpg", "plain.png"}},
  };
  for (const QuickRow& row : rows) {
    SCOPED_TRACE(row.command);
    const int mode = CKluBrowser::QuickFilterModeOf(row.command);
    EXPECT_TRUE(browser_.SetQuickFilter(TRUE, row.keywords, mode));
    EXPECT_EQ(browser_.SetQuickFilter(FALSE, row.keywords, mode), row.answer);
    EXPECT_TRUE(ShowsOnly(row.shown, photos_)) << testing::PrintToString(Shown(photos_));
  }
  int32_t mode = -1;
  wchar_t* list = nullptr;
  browser_.BrowserFilter()->SetKeywordMode(4);
  browser_.SetQuickFilter(FALSE, L"beach\0", 4);
  browser_.BrowserFilter()->GetKeywords(&mode, &list);
  EXPECT_EQ(mode, 4);
  EXPECT_EQ(list, nullptr);
  browser_.SetQuickFilter(FALSE, nullptr, 0);

  // The formats options let only PNG through; the user's conditions are not the type filter's.
  KdaExtFilter* png = KdaFormatCreateExtFilterFrom(L"*.png;");
  browser_.SetTypeFilter(KDA_FILTER_ALL, png);
  KdaFormatDeleteExtFilter(png);
  EXPECT_TRUE(ShowsOnly({"plain.png"}, photos_));
  EXPECT_TRUE(browser_.IsFilterEmpty());
  browser_.SetTypeFilter(KDA_FILTER_ALL, nullptr);
  EXPECT_TRUE(ShowsOnly({"beach.jpg", "both.jpg", "city.jpg", "plain.png"}, photos_));
}

TEST_F(BrowserSearchTest, TheFilterInfoBarShowsWhileTheUsersConditionsHoldAndItsButtonsClearOrEditThem) {
  const Names all = {"beach.jpg", "both.jpg", "city.jpg", "plain.png"};
  browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
  ASSERT_TRUE(ShowsOnly(all, photos_));
  CKluBrowserBar& bar = browser_.FilterInfoBar();
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(ThumbsTop(), ViewTop());
  EXPECT_FALSE(LoadText(30073).empty());
  EXPECT_EQ(bar.GetText(), CString(LoadText(30073).c_str()));
  const struct {
    UINT caption, command;
  } buttons[] = {{30071, CKluBrowser::kClearFilterCommand}, {30072, CKluBrowser::kFilterDialogCommand}};
  ASSERT_EQ(bar.GetButtonCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(LoadText(buttons[i].caption).empty()) << i;
    EXPECT_EQ(bar.GetButtonCaption(i), CString(LoadText(buttons[i].caption).c_str())) << i;
    EXPECT_EQ(bar.GetButtonCommand(i), buttons[i].command) << i;
  }

  // The type filter of the formats options is no condition of the user's: no bar.
  KdaExtFilter* png = KdaFormatCreateExtFilterFrom(L"*.png;");
  browser_.SetTypeFilter(KDA_FILTER_ALL, png);
  KdaFormatDeleteExtFilter(png);
  EXPECT_TRUE(ShowsOnly({"plain.png"}, photos_));
  EXPECT_FALSE(bar.IsWindowVisible());
  browser_.SetTypeFilter(KDA_FILTER_ALL, nullptr);

  // A pattern of the filter sheet shows the bar across the top of the view, the thumbnails below.
  AnswerSheet(L"*.jpg", {}, true, nullptr);
  Command(CKluBrowser::kFilterDialogCommand);
  ASSERT_TRUE(ShowsOnly({"beach.jpg", "both.jpg", "city.jpg"}, photos_));
  ASSERT_TRUE(bar.IsWindowVisible());
  CRect place, client;
  bar.GetWindowRect(&place);
  browser_.ScreenToClient(&place);
  browser_.GetClientRect(&client);
  EXPECT_EQ(place, CRect(0, ViewTop(), client.Width(), ViewTop() + bar.GetBarHeight()));
  EXPECT_EQ(ThumbsTop(), place.bottom);

  // Its second button opens the filter sheet again, its first clears the conditions.
  std::wstring caption;
  AnswerSheet(L"b", {}, true, &caption);
  ClickBarButton(bar, 1);
  EXPECT_EQ(caption, LoadText(30267));
  EXPECT_TRUE(ShowsOnly({"beach.jpg", "both.jpg"}, photos_));
  EXPECT_TRUE(bar.IsWindowVisible());
  ClickBarButton(bar, 0);
  EXPECT_TRUE(ShowsOnly(all, photos_));
  EXPECT_TRUE(browser_.IsFilterEmpty());
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(ThumbsTop(), ViewTop());
}

TEST_F(BrowserSearchTest, ChangedFormatsOptionsBecomeTheTypeFilterAndChangedFoldersRedrawTheAddressBar) {
  fs::create_directories(photos_ / "sub");
  const Names files = {"beach.jpg", "both.jpg", "city.jpg", "plain.png"};
  Names withFolder = files;
  withFolder.insert("sub");
  browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
  ASSERT_TRUE(ShowsOnly(withFolder, photos_));
  std::vector<std::wstring> formats;
  for (int i = 0; KdaFormatGetInfoW(i, nullptr) != nullptr; ++i) formats.emplace_back(KdaFormatGetInfoW(i, nullptr));
  coordinator_.SetFormatNames(formats);

  // Each row: "DisplayAllFiles", "DisplayFolders", JPEG enabled in the shown formats, the bits
  // the coordinator marks as changed, and what the folder shows then.
  const struct {
    int allFiles;
    BOOL folders;
    int jpeg;
    uint32_t changed;
    Names shown;
  } rows[] = {
      {1, TRUE, 0, 0x4, {"plain.png", "sub"}},
      {1, FALSE, 1, 0x10, {"plain.png", "sub"}},  // not the formats: nothing follows
      {1, FALSE, 1, 0x4, files},
      {0, FALSE, 0, 0x4, files},  // no list: every file, whatever the formats enable
      {0, TRUE, 0, 0x4, withFolder},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.shown));
    coordinator_.SetDisplayAllFiles(row.allFiles);
    coordinator_.SetDisplayFolders(row.folders);
    ASSERT_TRUE(coordinator_.SetFormatEnabled(L"JPG", row.jpeg));
    coordinator_.ChangeMask = row.changed;
    EXPECT_EQ(::SendMessageW(browser_.GetSafeHwnd(), WM_KLU_OPTIONSCHANGED, 0, 0), 0);
    EXPECT_TRUE(ShowsOnly(row.shown, photos_)) << testing::PrintToString(Shown(photos_));
  }
  EXPECT_TRUE(browser_.IsFilterEmpty()) << "the formats are no condition of the user's";

  // Changed folder options show the open folder in the address bar again.
  CDriveComboBox* address = &browser_.GetReBar().GetDriveBox();
  const int selected = address->combo.GetCurSel();
  ASSERT_GE(selected, 0);
  for (const uint32_t changed : {0x10u, 0x80u, 0x100u}) {
    address->SetCurSel(-1);
    coordinator_.ChangeMask = changed;
    ::SendMessageW(browser_.GetSafeHwnd(), WM_KLU_OPTIONSCHANGED, 0, 0);
    EXPECT_EQ(address->combo.GetCurSel(), changed == 0x10u ? -1 : selected) << changed;
  }
  coordinator_.ClearChanges();
}

TEST_F(BrowserSearchTest, ASearchTypedIntoTheSheetFindsWhatFindListsAndItsBarFollowsIt) {
  const fs::path tree = root_ / "tree";
  for (const char* name : {"top.jpg", "top.png", "one/a.jpg", "one/two/b.JPG", "one/two/c.png", "other/d.jpg"}) {
    fs::create_directories((tree / name).parent_path());
    browser_test::MakePhoto(tree / name, "16x16");
  }
  browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
  ASSERT_TRUE(ShowsOnly({"beach.jpg", "both.jpg", "city.jpg", "plain.png"}, photos_));

  // The sheet offers the open folder first; the chosen folders are searched instead.
  const std::vector<std::wstring> folders = {kp::Utf8ToWide((tree / "one").string()),
                                             kp::Utf8ToWide((tree / "other").string())};
  std::wstring caption;
  AnswerSheet(L"*.jpg", folders, true, &caption);
  Command(CKluBrowser::kSearchDialogCommand);
  EXPECT_EQ(caption, LoadText(30270));
  ASSERT_TRUE(browser_test::WaitUntil([&] { return !browser_.IsSearchBarShown(); }, true));
  const Names found = ListedBy({"find", (tree / "one").string(), (tree / "other").string(), "-iname", "*.jpg"}, tree);
  EXPECT_EQ(found, Names({"one/a.jpg", "one/two/b.JPG", "other/d.jpg"}));
  EXPECT_TRUE(ShowsOnly(found, tree)) << testing::PrintToString(Shown(tree));
  // Once done, the poll let the search go and the status says so.
  null_host::AdvanceClock(CKluBrowser::kSearchPollMs + 10);
  null_host::PumpMessages();
  EXPECT_FALSE(browser_.IsSearchPending());
  EXPECT_EQ(Pane0(), kp::WideToUtf8(LoadText(30092)));

  // The browser's type filter joins the search condition; a second search replaces the first.
  KdaExtFilter* png = KdaFormatCreateExtFilterFrom(L"*.png;");
  browser_.SetTypeFilter(KDA_FILTER_ALL, png);
  KdaFormatDeleteExtFilter(png);
  kp::ComPtr<IKluPath> whole;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(kp::Utf8ToWide(tree.string()).c_str(), whole.Put()));
  kp::ComPtr<IKdaFilter> any;
  any.Attach(KdaCreateFilter(context_));
  ASSERT_TRUE(browser_.SearchInFolder({whole}, 1, any.Get()));
  ASSERT_TRUE(browser_test::WaitUntil([&] { return !browser_.IsSearchBarShown(); }, true));
  EXPECT_TRUE(ShowsOnly(ListedBy({"find", tree.string(), "-iname", "*.png"}, tree), tree))
      << testing::PrintToString(Shown(tree));

  // No folder to search: nothing opens and the results stay.
  EXPECT_FALSE(browser_.SearchInFolder({}, 1, any.Get()));
  EXPECT_TRUE(ShowsOnly({"top.png", "one/two/c.png"}, tree));
}

TEST_F(BrowserSearchTest, TheEscapeCommandAndASecondSearchStopARunningSearch) {
  browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
  ASSERT_TRUE(ShowsOnly({"beach.jpg", "both.jpg", "city.jpg", "plain.png"}, photos_));
  // A search of a large tree is still walking when the command comes.
  kp::ComPtr<IKluPath> usr;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(L"/usr", usr.Put()));
  kp::ComPtr<IKdaFilter> condition;
  condition.Attach(KdaCreateFilter(context_));
  condition->SetWildcards(L"*.png");
  ASSERT_TRUE(browser_.SearchInFolder({usr}, 1, condition.Get()));
  EXPECT_TRUE(browser_.IsSearchBarShown());
  EXPECT_EQ(browser_.GetSearchBar().buttonCommand, CKluBrowser::kStopSearchCommand);
  EXPECT_EQ(browser_.GetSearchBar().text, 30090u);
  EXPECT_EQ(Pane0(), kp::WideToUtf8(LoadText(30090)));
  // The bar itself shows at the top of the view with the stop button and the searching text.
  CKluBrowserBar& bar = browser_.SearchBar();
  EXPECT_TRUE(bar.IsWindowVisible());
  EXPECT_EQ(bar.GetText(), CString(LoadText(30090).c_str()));
  EXPECT_EQ(bar.GetButtonCount(), 1);
  EXPECT_EQ(bar.GetButtonCommand(0), CKluBrowser::kStopSearchCommand);
  EXPECT_EQ(bar.GetButtonCaption(0), CString(LoadText(30088).c_str()));
  EXPECT_EQ(ThumbsTop(), BarBottom(bar));
  CommandState running;
  running.m_nID = CKluBrowser::kToggleSearchCommand;
  EXPECT_TRUE(browser_.OnCmdMsg(running.m_nID, CN_UPDATE_COMMAND_UI, &running, nullptr));
  EXPECT_EQ(running.checked, 1);
  browser_test::WaitUntil([&] { return !browser_.Folder().GetItemArray(KDA_LIST_ITEMS).empty(); }, true);
  browser_.Folder().SelectAll();
  const bool selected = browser_.Folder().HasSelection();
  Command(CKluBrowser::kEscapeCommand);
  EXPECT_FALSE(browser_.IsSearchBarShown());
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(ThumbsTop(), ViewTop());
  EXPECT_EQ(browser_.Folder().HasSelection(), selected);
  CommandState toggle;
  toggle.m_nID = CKluBrowser::kToggleSearchCommand;
  EXPECT_TRUE(browser_.OnCmdMsg(toggle.m_nID, CN_UPDATE_COMMAND_UI, &toggle, nullptr));
  EXPECT_EQ(toggle.checked, 0);
  EXPECT_TRUE(toggle.enabled);
  // The next one clears the selection.
  Command(CKluBrowser::kEscapeCommand);
  EXPECT_FALSE(browser_.Folder().HasSelection());

  // A second search stops the first before its own location opens.
  ASSERT_TRUE(browser_.SearchInFolder({usr}, 1, condition.Get()));
  kp::ComPtr<IKdaSearch> first;
  ASSERT_EQ(S_OK, browser_.Folder().GetSearch()->QueryInterface(IID_IKdaSearch, first.PutVoid()));
  ASSERT_EQ(first->IsFinished(), 0);
  kp::ComPtr<IKluPath> photos;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(kp::Utf8ToWide(photos_.string()).c_str(), photos.Put()));
  ASSERT_TRUE(browser_.SearchInFolder({photos}, 0, condition.Get()));
  // No walk runs: it ended (1), or its folder went with it (E_UNEXPECTED).
  EXPECT_NE(first->IsFinished(), 0);
  EXPECT_TRUE(browser_test::WaitUntil([&] { return !browser_.IsSearchBarShown(); }, true));
  EXPECT_TRUE(ShowsOnly({"plain.png"}, photos_));
}

TEST_F(BrowserSearchTest, AQueryShownWithItsFilterGivesWayToTheFilterPutAsideAtTheNextOpening) {
  browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
  AnswerSheet(L"*.png", {}, true, nullptr);
  Command(CKluBrowser::kFilterDialogCommand);
  ASSERT_TRUE(ShowsOnly({"plain.png"}, photos_));
  const fs::path other = root_ / "other";
  fs::create_directories(other);
  browser_test::MakePhoto(other / "x.jpg", "16x16");
  browser_test::MakePhoto(other / "y.png", "16x16");

  // The query's own condition is the browser filter while its location shows.
  kp::ComPtr<IKluPath> location;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(kp::Utf8ToWide(other.string()).c_str(), location.Put()));
  kp::ComPtr<IKdaFilter> query;
  query.Attach(KdaCreateFilter(context_));
  query->SetWildcards(L"*.jpg");
  ASSERT_TRUE(browser_.OpenQuery(location.Get(), query.Get()));
  EXPECT_TRUE(ShowsOnly({"x.jpg"}, other));
  EXPECT_EQ(browser_.BrowserFilter(), query.Get());

  // A location that does not open keeps the folder and the filters.
  kp::ComPtr<IKluPath> gone;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(kp::Utf8ToWide((root_ / "gone").string()).c_str(), gone.Put()));
  kp::ComPtr<IKdaFilter> second;
  second.Attach(KdaCreateFilter(context_));
  EXPECT_FALSE(browser_.OpenQuery(gone.Get(), second.Get()));
  EXPECT_EQ(browser_.BrowserFilter(), query.Get());

  // The disk folder opened next is filtered as before the query.
  browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
  EXPECT_TRUE(ShowsOnly({"plain.png"}, photos_)) << testing::PrintToString(Shown(photos_));
  EXPECT_NE(browser_.BrowserFilter(), query.Get());
  EXPECT_EQ(browser_.Folder().GetSavedFilter(), nullptr);
}

TEST_F(BrowserSearchTest, AQueryOverTheFolderShownFiltersThatFolderInPlace) {
  browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
  ASSERT_TRUE(ShowsOnly({"beach.jpg", "both.jpg", "city.jpg", "plain.png"}, photos_));
  IKdaFolder* const opened = browser_.Folder().GetFolder();
  kp::ComPtr<IKluPath> location;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(kp::Utf8ToWide(photos_.string()).c_str(), location.Put()));
  kp::ComPtr<IKdaFilter> query;
  query.Attach(KdaCreateFilter(context_));
  query->SetWildcards(L"*.png");
  ASSERT_TRUE(browser_.OpenQuery(location.Get(), query.Get()));
  EXPECT_TRUE(ShowsOnly({"plain.png"}, photos_)) << testing::PrintToString(Shown(photos_));
  EXPECT_EQ(browser_.BrowserFilter(), query.Get());
  EXPECT_EQ(browser_.Folder().GetFolder(), opened) << "the folder shown stays open";
}

}  // namespace
