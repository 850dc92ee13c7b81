// SPDX-License-Identifier: GPL-3.0-or-later
// The search sheet on the headless host: what it shows in filter and in search mode, what OK
// writes into the filter and the folder list for what was typed, and that Cancel writes nothing;
// the date and size page and the text page switched on by their tabs' boxes and filled, the
// conditions they write, bad input refused with a message, and the page the sheet reopens on.
#include "klu/dialogs/search/search_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <iterator>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_search.h"
#include "kba/kim_info.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/browser/archive/tests/recording_archive.h"
#include "klu/dialogs/search/search_archive_page.h"
#include "klu/dialogs/search/search_sheet.h"
#include "klu/dialogs/search/tests/sheet_page.h"
#include "klu/gps/gps_from_map_dialog.h"
#include "klu/gps/tests/clipboard_text.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// What the open sheet showed before it was answered.
struct Seen {
  // Run's idle action fills these before it types or clicks, so they hold what the sheet offered
  // on opening, not what the test entered.
  std::wstring title, ok, pattern, location;
  bool locationVisible = false;
  bool subfolders = false;
};

// The sheet is modal, so a test cannot drive it from the line after DoModal. Each test first
// queues an action with WhenIdle, which the sheet's message loop runs once the sheet is up. That
// action must end by pressing a button, or DoModal does not return. Every test starts with an
// empty registry root, an empty filter and two folders, a and b.
class SearchSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoSearchSheetTest");
    // The sheet remembers patterns, pages and boxes in the registry. Clearing the root here as
    // well as in TearDown keeps values left by a run that broke off out of the first offered
    // defaults.
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    // The dialog templates and the texts come from this module, so it has to be set before a sheet
    // is built.
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    parent_ = CreateWindowExW(0, L"Static", nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                              nullptr, nullptr);
    filter_.Attach(KdaCreateFilter(nullptr));
    root_ = kelvo::test::MakeTempDir("sheet");
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
  }
  void TearDown() override {
    // The filter is released by hand because members are destroyed after TearDown, when KbaDone
    // has already run and the language module is gone.
    filter_.Reset();
    DestroyWindow(parent_);
    // The handle is cleared before the module is freed, so that no resource lookup can reach an
    // unloaded library.
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
    fs::remove_all(root_);
  }

  // Runs the sheet; while it shows, reads it, types the pattern (a null text is left as it is),
  // chooses the folders (none: the offered one stays), clicks the subfolder box when asked and
  // presses the button.
  INT_PTR Run(UINT caption, KluSearchLocations* locations, IKluPath* current, int filterMode, const wchar_t* pattern,
              const std::vector<std::wstring>& folders, bool clickSubfolders, int button, Seen& seen) {
    // Queued before DoModal is called, because DoModal blocks until the sheet closes. Capturing by
    // reference holds, since the action runs while Run is still waiting in DoModal and its
    // arguments are alive.
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      wchar_t title[128] = {};
      ::GetWindowTextW(sheet, title, 128);
      seen.title = title;
      seen.ok = ItemText(sheet, IDOK);
      // The pattern, folder and subfolder controls belong to the page, while OK and Cancel belong
      // to the sheet around it. Items are therefore looked up on two different windows.
      const HWND page = SheetPageWith(sheet, CSearchFilePage::kPatternId);
      seen.pattern = ItemText(page, CSearchFilePage::kPatternId);
      seen.location = ChosenLocation(page);
      seen.locationVisible = ::IsWindowVisible(::GetDlgItem(page, CSearchFilePage::kLocationId));
      seen.subfolders = ::IsDlgButtonChecked(page, CSearchFilePage::kSubfoldersId) == BST_CHECKED;
      // Null and empty differ here: null keeps the offered text, while an empty string wipes it,
      // which is itself a case the filter test types.
      if (pattern != nullptr) ::SetDlgItemTextW(page, CSearchFilePage::kPatternId, pattern);
      ChooseLocations(page, folders);
      // A click toggles the box, so the outcome depends on the state it was offered in: offered
      // checked, one click makes it unchecked.
      if (clickSubfolders) ::SendDlgItemMessageW(page, CSearchFilePage::kSubfoldersId, BM_CLICK, 0, 0);
      ::SendDlgItemMessageW(sheet, button, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(caption, CWnd::FromHandle(parent_), filter_.Get(), locations, current, filterMode);
    return sheet.DoModal();
  }
  // A null pattern from the filter reads as an empty string, so callers can compare "no wildcards"
  // with L"".
  std::wstring Wildcards() {
    wchar_t* pattern = nullptr;
    filter_->GetWildcards(&pattern);
    return pattern != nullptr ? pattern : L"";
  }
  std::wstring Folder(const char* name) { return kp::Utf8ToWide((root_ / name).string()); }
  // The file-system paths of the filled locations, in order.
  static std::vector<std::wstring> Texts(const KluSearchLocations& locations) {
    // One entry per path and in the same order, so a comparison with the expected list also
    // catches folders that were swapped or doubled.
    std::vector<std::wstring> texts;
    for (const auto& path : locations.paths) {
      wchar_t text[MAX_PATH] = {};
      KluGetPathStringFromShellPathObjHack(path.Get(), text, MAX_PATH);
      texts.push_back(text);
    }
    return texts;
  }

  HMODULE module_ = nullptr;
  // As a member, the host's scope opens before SetUp and closes after TearDown, so it spans the
  // life of every window the fixture and its tests create.
  null_host::Scope host_;
  HWND parent_ = nullptr;
  kp::ComPtr<IKdaFilter> filter_;
  fs::path root_;
};

// Filter mode is the call with null locations and mode 1. The sheet then works on the filter
// alone, hides the folder box and labels its button with a plain OK.
TEST_F(SearchSheetTest, FilterModeEditsTheFilterInPlaceWithoutLocations) {
  struct Row {
    const wchar_t* typed;
    std::wstring wildcards;  // in the filter after OK
    bool condition;          // the wildcard group holds a condition
  };
  // Blanks around the pattern are cut, so "  img_*  " is stored as "img_*". "*.*" matches
  // everything and is stored as no pattern at all, just like an empty box, so the wildcard group
  // then reports no condition.
  const Row rows[] = {
      {L"*.jpg", L"*.jpg", true},
      {L"  img_*  ", L"img_*", true},
      {L"*.*", L"", false},
      {L"", L"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.typed));
    // A known pattern goes in before each row. It shows that the sheet offers the filter's own
    // text, and it makes the empty results of the last two rows a real overwrite rather than an
    // untouched filter.
    filter_->SetWildcards(L"old*");
    Seen seen;
    EXPECT_EQ(Run(30267, nullptr, nullptr, 1, row.typed, {}, false, IDOK, seen), IDOK);
    EXPECT_EQ(seen.title, LoadText(30267));
    EXPECT_EQ(seen.ok, L"OK");
    EXPECT_EQ(seen.pattern, L"old*");  // the filter's own pattern shows first
    EXPECT_FALSE(seen.locationVisible);
    EXPECT_EQ(Wildcards(), row.wildcards);
    EXPECT_EQ(filter_->HasConditions(KDA_FILTER_WILDCARDS) != 0, row.condition);
  }
  // Cancel leaves the filter as it was.
  Seen seen;
  // The last row left the filter empty, so a "*.png" that got through in spite of Cancel would
  // show up here.
  EXPECT_EQ(Run(30267, nullptr, nullptr, 1, L"*.png", {}, false, IDCANCEL, seen), IDCANCEL);
  EXPECT_EQ(Wildcards(), L"");
}

// Search mode passes a location list to be filled and mode 0. The pattern and the subfolder box
// now come from what the last OK stored, so the rows build on one another and their order matters.
TEST_F(SearchSheetTest, SearchModeOffersTheCurrentFolderAndWhatWasLastTypedAndFillsTheChosenFolders) {
  kp::ComPtr<IKluPath> current;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(Folder("a").c_str(), current.Put()));
  struct Row {
    // With no folder chosen, the sheet keeps the one it offered, which is the current folder a.
    std::vector<std::wstring> chosenFolders;  // empty: the folder offered
    const wchar_t* typedPattern;
    bool clickSubfolders;
    // What the sheet offered, then what OK filled.
    std::wstring offeredPattern;
    bool offeredSubfolders;
    std::vector<std::wstring> folders;
    int subfolders;
  };
  // Followed through: row one is offered "*.*" and types "*.png", which row two is offered. Row
  // two types "*.jpg" and clicks the checked subfolder box off, giving 0. Row three is then
  // offered "*.jpg" with the box unchecked, touches neither, and OK writes both again unchanged.
  const Row rows[] = {
      {{}, L"*.png", false, L"*.*", true, {Folder("a")}, 1},
      {{Folder("a"), Folder("b")}, L"*.jpg", true, L"*.png", true, {Folder("a"), Folder("b")}, 0},
      {{Folder("b")}, nullptr, false, L"*.jpg", false, {Folder("b")}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.offeredPattern));
    KluSearchLocations locations;
    Seen seen;
    EXPECT_EQ(Run(30270, &locations, current.Get(), 0, row.typedPattern, row.chosenFolders, row.clickSubfolders, IDOK,
                  seen),
              IDOK);
    EXPECT_EQ(seen.title, LoadText(30270));
    EXPECT_EQ(seen.ok, LoadText(30270));
    EXPECT_EQ(seen.pattern, row.offeredPattern);
    EXPECT_TRUE(seen.locationVisible);
    // The offered folder stays a in each row, even after row two chose a and b: the folder comes
    // from the current path handed in, not from the last choice.
    EXPECT_EQ(seen.location, Folder("a"));
    EXPECT_EQ(seen.subfolders, row.offeredSubfolders);
    EXPECT_EQ(Texts(locations), row.folders);
    EXPECT_EQ(locations.includeSubfolders, row.subfolders);
    // A row that types nothing still writes a pattern: OK takes the text that stands in the box,
    // typed or offered.
    EXPECT_EQ(Wildcards(), row.typedPattern != nullptr ? row.typedPattern : row.offeredPattern);
    // Emptying the filter makes sure that the next row's offered pattern can only come from the
    // remembered values, not from what this row left in the filter.
    filter_->SetWildcards(L"");
  }
  // Cancel fills and stores nothing.
  KluSearchLocations locations;
  Seen seen;
  // Cancel is tried with a new pattern typed and the subfolder box clicked, so both would show if
  // they were filled or stored.
  EXPECT_EQ(Run(30270, &locations, current.Get(), 0, L"*.gif", {}, true, IDCANCEL, seen), IDCANCEL);
  EXPECT_TRUE(locations.paths.empty());
  EXPECT_EQ(Wildcards(), L"");
  // A further opening reads what is remembered. It still offers "*.jpg" and an unchecked box from
  // the last OK, so the "*.gif" and the click before Cancel were not stored.
  Run(30270, &locations, current.Get(), 0, nullptr, {}, false, IDCANCEL, seen);
  EXPECT_EQ(seen.pattern, L"*.jpg");
  EXPECT_FALSE(seen.subfolders);
}

// The page is first spoiled with "x*" and a click that turns the subfolder box off, then Reset and
// OK follow in the same opening. What OK writes is therefore the reset state and not the typed
// one.
TEST_F(SearchSheetTest, ResetBringsTheNameAndTheSubfolderBoxBack) {
  KluSearchLocations locations;
  null_host::WhenIdle([&] {
    const HWND sheet = ::GetActiveWindow();
    const HWND page = SheetPageWith(sheet, CSearchFilePage::kPatternId);
    ::SetDlgItemTextW(page, CSearchFilePage::kPatternId, L"x*");
    ::SendDlgItemMessageW(page, CSearchFilePage::kSubfoldersId, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(sheet, CSearchSheet::kResetId, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
  });
  CSearchSheet sheet(30270, CWnd::FromHandle(parent_), filter_.Get(), &locations, nullptr, 0);
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // Empty wildcards mean that "x*" is gone, and the 1 below means that the box is checked again.
  EXPECT_EQ(Wildcards(), L"");
  EXPECT_EQ(locations.includeSubfolders, 1);
  EXPECT_EQ(Texts(locations), (std::vector<std::wstring>{kp::Utf8ToWide(std::getenv("HOME"))}))
      << "without a folder of its own the sheet searches the default place, which Reset leaves";
}

// Help on a page opens its template's topic; this system has no help files, so the notice
// that no help can be shown comes up, owned by the page.
TEST_F(SearchSheetTest, HelpOnAPageAnswersWithTheNoHelpNotice) {
  KluSearchLocations locations;
  HWND page = nullptr;
  HWND owner = nullptr;
  // These handles start as null and are filled by the queued actions. The test checks page against
  // null at the end, which shows that the action really ran.
  HWND sheetWindow = nullptr;
  null_host::WhenIdle([&] {
    const HWND sheet = ::GetActiveWindow();
    sheetWindow = sheet;
    page = SheetPageWith(sheet, CSearchFilePage::kPatternId);
    // Queued before WM_HELP is sent: the notice runs its own message loop inside that call, so the
    // code below the send goes on only after this action has answered the notice.
    null_host::WhenIdle([&] {
      const HWND notice = ::GetActiveWindow();
      // The owner has to be read while the notice still exists, so it comes before the OK is
      // posted.
      owner = ::GetWindow(notice, GW_OWNER);
      ::PostMessageW(notice, WM_COMMAND, IDOK, 0);
      // The sheet's handle is captured by value because it is a local of the outer action, which
      // may have returned by the time this one runs. Queued from here, the Cancel comes after the
      // notice's answer.
      null_host::WhenIdle([sheet] { ::SendDlgItemMessageW(sheet, IDCANCEL, BM_CLICK, 0, 0); });
    });
    HELPINFO help{};
    help.cbSize = sizeof(help);
    EXPECT_EQ(::SendMessageW(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), 0);
  });
  CSearchSheet sheet(30270, CWnd::FromHandle(parent_), filter_.Get(), &locations, nullptr, 0);
  sheet.DoModal();
  ASSERT_NE(page, nullptr);
  // A child window cannot own a window: the system takes its top-level parent instead. A notice
  // opened for the page therefore reports the sheet as its owner.
  EXPECT_EQ(owner, sheetWindow) << "the notice is the page's, and so its sheet's";
}

// Without a folder of the sheet's own that the chooser can show, the page offers the one folder
// a search result was made from, else the default place: the pictures folder as xdg-user-dir
// names it, else the home folder.
TEST_F(SearchSheetTest, TheFilePageOffersTheSheetsFolderElseTheSearchsOneFolderElseTheDefaultPlace) {
  const auto disk = [](const std::wstring& folder) {
    kp::ComPtr<IKluPath> path;
    EXPECT_EQ(KluCreateShellPathFromPath(folder.c_str(), path.Put()), S_OK);
    return path;
  };
  const auto search = [&](const std::vector<std::wstring>& folders) {
    // This vector keeps the references while roots holds bare pointers. It must live until
    // KluCreateSearchPath has returned. Its growth does no harm, because roots stores the
    // interface pointers and not the addresses of the elements.
    std::vector<kp::ComPtr<IKluPath>> owned;
    std::vector<IKluPath*> roots;
    for (const std::wstring& folder : folders) roots.push_back(owned.emplace_back(disk(folder)).Get());
    kp::ComPtr<IKluPath> result;
    EXPECT_EQ(KluCreateSearchPath(roots.data(), static_cast<int>(roots.size()), 1, filter_.Get(), result.Put()), S_OK);
    return result;
  };
  const std::wstring home = kp::Utf8ToWide(std::getenv("HOME"));
  // The rows go down the order of preference: a disk folder, the folder of a search made from
  // exactly one, then the pictures folder, then home. A search of two folders has no single folder
  // to offer, so it is treated like no folder at all.
  const struct Row {
    const char* what;
    kp::ComPtr<IKluPath> current;
    bool picturesFolder;  // the user has one
    std::wstring offered;
  } rows[] = {
      {"the sheet's folder", disk(Folder("a")), true, Folder("a")},
      {"a search of one folder", search({Folder("b")}), true, Folder("b")},
      {"a search of two folders", search({Folder("a"), Folder("b")}), true, home + L"/Pictures"},
      {"no folder", nullptr, true, home + L"/Pictures"},
      {"no folder nor pictures folder", nullptr, false, home},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.picturesFolder) {
      fs::create_directories(fs::path(home) / "Pictures");
      // xdg-user-dir reads this file from the configuration folder and expands $HOME in it.
      kelvo::test::WriteFileBytes(fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs",
                                  "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
      // The tool is asked directly first, so that a broken setup fails here and is not taken for a
      // wrong offer by the page.
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/xdg-user-dir", {"PICTURES"}).out, kp::WideToUtf8(home) + "/Pictures\n");
    } else {
      // Only the folder goes; the user-dirs.dirs file written by the earlier rows still names it.
      // The row thus expects home when the named pictures folder does not exist. It also leaves
      // the home folder without Pictures for tests that follow.
      fs::remove_all(fs::path(home) / "Pictures");
    }
    KluSearchLocations locations;
    Seen seen;
    EXPECT_EQ(Run(30270, &locations, row.current.Get(), 0, nullptr, {}, false, IDOK, seen), IDOK);
    EXPECT_EQ(seen.location, row.offered);
    // With no folder chosen by the test, OK must fill exactly the one folder that was offered.
    EXPECT_EQ(Texts(locations), std::vector<std::wstring>{row.offered});
  }
}

// Clicks the entry of the archive page's media list as the mouse would.
void ClickMedium(HWND page, int entry) {
  const HWND list = ::GetDlgItem(page, CSearchFileArchivePage::kMediaId);
  // The rectangle is in the list's client coordinates, as the mouse messages expect. The click
  // lands 4 pixels from the left edge and halfway down the entry: with top 16 and bottom 32, at y
  // = 24.
  RECT item{};
  ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(&item));
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2));
  ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2));
}

// Passing an archive as the last argument replaces the folder page by a page listing the archive's
// media. The filter receives the ids of the checked media, or no medium condition when all are
// checked, and OK is disabled while none is.
TEST_F(SearchSheetTest, TheArchivePageSearchesTheCheckedMediaAndNeedsOneForOk) {
  struct Row {
    const char* what;
    std::vector<int> clicks;  // entries clicked (-1: "Check none", -2: "Reset"), in order
    // Ids follow the list's order Card 4, Disc 9, Phone 2. Clicking entry 1 unchecks Disc and
    // leaves {4, 2}; checking none and then clicking entry 2 leaves {2}. All checked gives an
    // empty list, since nothing is restricted.
    std::vector<int32_t> ids;  // the filter's medium group afterwards; empty: untouched
  } rows[] = {
      {"every medium", {}, {}},
      {"Disc left out", {1}, {4, 2}},
      {"none, then Phone", {-1, 2}, {2}},
      {"Disc left out, then reset", {1, -2}, {}},
  };
  RecordingArchive archive;  // Card 4, Disc 9, Phone 2
  // A page remembered from the folder search lies beyond the archive's tabs: the last one made
  // stays shown.
  KbaSaveRegIntW(CSearchSheet::kRegistryKey, CSearchSheet::kActivePageValue, 6, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new filter for each row, so the medium ids written by one row cannot pass for the result
    // of the next, above all where no ids are expected.
    filter_.Attach(KdaCreateFilter(nullptr));
    std::vector<std::wstring> entries;
    // Starts as true so that the later check for false can only pass if "Check none" was clicked
    // and OK was found disabled.
    bool okWithNone = true;
    std::wstring patternAfterReset;
    std::vector<std::wstring> tabs;
    int shownTab = -1;
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      const HWND page = SheetPageWith(sheet, CSearchFileArchivePage::kMediaId);
      // Tabs, the shown tab and the entries are read before any click, so they show the state of a
      // fresh opening.
      tabs = TabTexts(sheet);
      shownTab = static_cast<int>(::SendMessageW(SheetTabs(sheet), TCM_GETCURSEL, 0, 0));
      const HWND list = ::GetDlgItem(page, CSearchFileArchivePage::kMediaId);
      for (int entry = 0; entry < ::SendMessageW(list, LB_GETCOUNT, 0, 0); ++entry) {
        wchar_t text[64] = {};
        ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text);
      }
      for (const int click : row.clicks) {
        if (click >= 0) {
          ClickMedium(page, click);
          continue;
        }
        if (click == -2) {
          ::SendDlgItemMessageW(sheet, CSearchSheet::kResetId, BM_CLICK, 0, 0);
          patternAfterReset = ItemText(page, CSearchFileArchivePage::kPatternId);
          continue;
        }
        ::SendDlgItemMessageW(page, CSearchFileArchivePage::kCheckNoneId, BM_CLICK, 0, 0);
        // Read at once, because the next click of that row checks Phone and OK is needed again to
        // close the sheet.
        okWithNone = ::IsWindowEnabled(::GetDlgItem(sheet, IDOK)) != FALSE;
      }
      ::SetDlgItemTextW(page, CSearchFileArchivePage::kPatternId, L"beach*");
      ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(30270, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 0, &archive);
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(tabs, (std::vector<std::wstring>{L"Name and media", L"Date and size", L"Information", L"Keywords"}))
        << "the archive has no texts, camera data or positions";
    // Index 3 is the last of the four tabs. The first row shows how the stored 6 is brought into
    // range; the sheet stores its page when it closes, so the later rows find 3 already stored.
    EXPECT_EQ(shownTab, 3);
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"Card", L"Disc", L"Phone"}));
    // The two flags mean something only in rows that hold the matching click; elsewhere they keep
    // their starting values.
    if (std::find(row.clicks.begin(), row.clicks.end(), -1) != row.clicks.end()) EXPECT_FALSE(okWithNone);
    if (std::find(row.clicks.begin(), row.clicks.end(), -2) != row.clicks.end()) EXPECT_EQ(patternAfterReset, L"*.*");
    EXPECT_EQ(Wildcards(), L"beach*");
    // Both start empty. If the filter has no medium group and leaves them so, null plus 0 gives an
    // empty range, which matches the rows that expect no ids.
    int32_t* ids = nullptr;
    int count = 0;
    filter_->GetMediumIds(&ids, &count);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + count), row.ids);
  }
}

}  // namespace

namespace {

// A FILETIME counts steps of 100 nanoseconds in two 32-bit halves. Joined into one number, two of
// them can be subtracted: high 1 and low 5 give 4294967296 + 5 = 4294967301.
int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

// Month and day count from 1. The conversion applies no time zone, so the expected ends are the
// picked day's own midnight and last millisecond, with no shift to local time.
FILETIME Day(int year, int month, int day, int hour, int minute, int second, int ms) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  time.wMilliseconds = static_cast<WORD>(ms);
  FILETIME out{};
  SystemTimeToFileTime(&time, &out);
  return out;
}

// Types a value into a spin edit of the page, as its own field holds it.
void TypeSpinValue(HWND page, int id, const wchar_t* text) {
  ::SetWindowTextW(::GetDlgItem(::GetDlgItem(page, id), kValueEditId), text);
}

// Zero-based tab positions in the folder search and in filter mode. Tab 0 is the name page, whose
// box is fixed. The archive's sheet has fewer tabs, so the numbers from 4 up do not apply there.
constexpr int kDatePageTab = 1;
constexpr int kInfoPageTab = 2;
constexpr int kKeywordsPageTab = 3;
constexpr int kCameraPageTab = 4;
constexpr int kGpsPageTab = 5;
constexpr int kTextPageTab = 6;

// The page window of a tab, found by a control only that page has.
HWND PageOfTab(HWND sheet, int tab) {
  // Tabs not named here end at the text page's control, the camera data and position tabs
  // included. Callers therefore pass the date, information, keywords or text tab and find the
  // other two pages by their own controls.
  const int id = tab == kDatePageTab       ? CSearchDatePage::kDateId
                 : tab == kInfoPageTab     ? CSearchExifPage::kComparisonId
                 : tab == kKeywordsPageTab ? CSearchKeywordsPage::kModeId
                                           : CSearchTextPage::kModeId;
  return SheetPageWith(sheet, id);
}

}  // namespace

// Each row fills the date and size page of a filter sheet and presses OK; the filter then holds
// the date and size conditions the row expects.
TEST_F(SearchSheetTest, TheDateAndSizePageWritesItsConditionsAndClearsThemWhenSwitchedOff) {
  // One hour in steps of 100 nanoseconds: 3600 seconds times 10,000,000.
  constexpr int64_t kHour = 36'000'000'000LL;
  struct Row {
    const char* what;
    std::function<void(HWND page)> fill;  // null: the page switched off
    int dateMode;
    // The "last n days" and "last month" ranges end at the present moment, so their ends differ
    // from run to run. Only their length can be compared; fixed ends are compared where a range
    // was picked, marked by 0.
    int64_t span;               // to - from; -1: no ends at all
    FILETIME from, to;          // checked when span is 0
    int32_t sizeMode;
    uint32_t sizeLimit;
  };
  using D = CSearchDatePage;
  const Row rows[] = {
      {"switched off", nullptr, 1, -1, {}, {}, 1, 0},
      {"the last 3 days taken",
       [](HWND p) {
         SetButton(p, D::kDateId, true);
         ::SendDlgItemMessageW(p, D::kDateKindId, CB_SETCURSEL, 1, 0);
         SetButton(p, D::kDaysChoiceId, true);
         // Three days make a span of 72 hours, which is also the value the check of the days field
         // further down goes by.
         TypeSpinValue(p, D::kDaysId, L"3");
       },
       2, 72 * kHour, {}, {}, 1, 0},
      {"the last month, modified",
       [](HWND p) {
         SetButton(p, D::kDateId, true);
         ::SendDlgItemMessageW(p, D::kDateKindId, CB_SETCURSEL, 0, 0);
         SetButton(p, D::kMonthsChoiceId, true);
         // A month counts as 730.5 hours, which is 30.4375 days or a twelfth of 365.25 days. The
         // expected value is written as 7305 * kHour / 10 to stay in whole numbers.
         TypeSpinValue(p, D::kMonthsId, L"1");
       },
       1, 7305 * kHour / 10, {}, {}, 1, 0},
      {"a range open at both ends, and up to 1 MB",
       [](HWND p) {
         SetButton(p, D::kDateId, true);
         SetButton(p, D::kRangeChoiceId, true);
         // With both ends unchecked the range restricts nothing, so the filter must report no date
         // condition although the date box is on.
         SetButton(p, D::kFromOnId, false);
         SetButton(p, D::kToOnId, false);
         SetButton(p, D::kSizeId, true);
         // Choice 1 stands for a fixed limit: 1048576 is 1024 * 1024 bytes, stored with the "at
         // most" mode 3.
         SetButton(p, D::kSizeChoiceIds[1], true);
       },
       1, -1, {}, {}, 3, 1048576},
      {"March 2021 whole, and at most 1 kB",
       [](HWND p) {
         SetButton(p, D::kDateId, true);
         SetButton(p, D::kRangeChoiceId, true);
         SetButton(p, D::kFromOnId, true);
         SetButton(p, D::kToOnId, true);
         SetPickedDay(p, D::kFromId, 2021, 3, 1);
         // The end day counts in full: picking 31 March stores 23:59:59.999 of that day, so a
         // photo taken that evening is still inside the range.
         SetPickedDay(p, D::kToId, 2021, 3, 31);
         SetButton(p, D::kSizeId, true);
         SetButton(p, D::kSizeChoiceIds[3], true);
         ::SendDlgItemMessageW(p, D::kSizeComparisonId, CB_SETCURSEL, 1, 0);
         // The typed size is in units of 1024 bytes, so 1 is stored as 1024.
         TypeSpinValue(p, D::kSizeKbId, L"1");
       },
       1, 0, Day(2021, 3, 1, 0, 0, 0, 0), Day(2021, 3, 31, 23, 59, 59, 999), 3, 1024},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Old date and size conditions are put in first. The row that switches the page off must then
    // bring both modes back to 1, which an untouched filter would not show.
    const FILETIME old = Day(2000, 1, 1, 0, 0, 0, 0);
    filter_->SetDateRange(2, &old, &old);
    filter_->SetFileSize(2, 5, 0);
    bool daysEnabled = false;
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      SetPageOn(sheet, kDatePageTab, row.fill != nullptr);
      const HWND page = SheetPageWith(sheet, D::kDateId);
      if (row.fill) row.fill(page);
      // Read before OK, since the page's windows no longer exist once DoModal has returned.
      daysEnabled = ::IsWindowEnabled(::GetDlgItem(::GetDlgItem(page, D::kDaysId), kValueEditId)) != FALSE;
      ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
    ASSERT_EQ(sheet.DoModal(), IDOK);
    int32_t mode = 0;
    FILETIME from{}, to{};
    filter_->GetDateRange(&mode, &from, &to);
    EXPECT_EQ(mode, row.dateMode);
    if (row.span < 0) {
      // The two values joined by OR are zero only if both ends are zero, so one check covers both.
      EXPECT_EQ(Ticks(from) | Ticks(to), 0);
      EXPECT_EQ(filter_->HasConditions(KDA_FILTER_DATE), 0);
    } else if (row.span > 0) {
      EXPECT_EQ(Ticks(to) - Ticks(from), row.span);
    } else {
      EXPECT_EQ(Ticks(from), Ticks(row.from));
      EXPECT_EQ(Ticks(to), Ticks(row.to));
    }
    // Only the chosen way of giving the date is open to typing.
    EXPECT_EQ(daysEnabled, row.span == 72 * kHour);
    int32_t sizeMode = 0;
    uint32_t low = 0, high = 0;
    filter_->GetFileSize(&sizeMode, &low, &high);
    EXPECT_EQ(sizeMode, row.sizeMode);
    // Mode 1 means that there is no size condition, so the limit beside it is not compared.
    if (row.sizeMode != 1) EXPECT_EQ(low, row.sizeLimit);
  }
}

// Each row fills the text page's rows; the filter's text conditions then hold the rows with a
// text and a comparison, in order, with the page's mode.
TEST_F(SearchSheetTest, TheTextPagePassesOnlyRowsWithATextAndAComparison) {
  using T = CSearchTextPage;
  // Rows are counted from 1. Field and comparison are the item data of the combo entries, not
  // their positions; a comparison of 0 marks the row as not used.
  struct Typed {
    int row;
    const wchar_t* text;
    int field;
    int comparison;
  };
  // In the second case row 1 has a text but comparison 0, and row 2 has a comparison but no text.
  // Both drop out, and the record from row 4 moves up to the first place.
  struct Row {
    const char* what;
    std::vector<Typed> typed;
    int mode;  // the mode combo's item data
    std::vector<std::pair<int, std::wstring>> kept;  // (field, text) in order
    std::vector<int> comparisons;
    bool fieldEnabledWithoutText;
  } rows[] = {
      {"two rows, any may hold", {{1, L"beach", 4, 4}, {3, L"rain", 6, 3}}, 2, {{4, L"beach"}, {6, L"rain"}}, {4, 3}, false},
      {"a row not used and one without text are left out",
       {{1, L"sun", 4, 0}, {2, L"", 5, 4}, {4, L"Kim", 5, 4}},
       1,
       {{5, L"Kim"}},
       {4},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    bool fieldEnabled = true;
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      SetPageOn(sheet, kTextPageTab, true);
      const HWND page = SheetPageWith(sheet, T::kModeId);
      // All text rows are emptied first, so nothing that the page offered on opening can add a
      // condition. It also sets up the next line, which checks that the field combo is closed
      // while its row has no text.
      for (int n = 1; n <= T::kRows; ++n) ::SetDlgItemTextW(page, T::TextId(n), L"");
      fieldEnabled = ::IsWindowEnabled(::GetDlgItem(page, T::FieldId(1))) != FALSE;
      for (const Typed& t : row.typed) {
        ::SetDlgItemTextW(page, T::TextId(t.row), t.text);
        SelectComboData(page, T::FieldId(t.row), t.field);
        SelectComboData(page, T::ComparisonId(t.row), t.comparison);
      }
      SelectComboData(page, T::kModeId, row.mode);
      ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(fieldEnabled, row.fieldEnabledWithoutText);
    int count = 0;
    filter_->GetInfoTextConditionCount(&count);
    // The count is asked for first because the caller provides the buffer, sized to match the
    // number of conditions.
    std::vector<KdaInfoTextCondition> records(static_cast<size_t>(count));
    int32_t mode = 0;
    filter_->GetInfoTextConditions(records.data(), count, &mode);
    std::vector<std::pair<int, std::wstring>> kept;
    std::vector<int> comparisons;
    for (const auto& r : records) {
      // Each record has a mode of its own, which is the row's comparison. The separate mode
      // variable tells how the rows are combined.
      kept.emplace_back(r.infoId, r.text);
      comparisons.push_back(r.mode);
    }
    EXPECT_EQ(kept, row.kept);
    EXPECT_EQ(comparisons, row.comparisons);
    EXPECT_EQ(mode, row.mode);
  }
}

// Each row fills the information page; the filter then holds the title, author and description
// texts, the rating comparison and the checked labels' names, or none of them when switched off;
// the page's section line is the suite's divider.
TEST_F(SearchSheetTest, TheInformationPageWritesTextsRatingAndLabels) {
  using E = CSearchExifPage;
  // The expected label names come from the same table that the page's label squares use, so the
  // test does not depend on what the labels are called.
  sLabelInfo table[kInfoMaxLabels] = {};
  // Goes in as the room offered and comes back as the number of labels. One less than the number
  // of squares, since square 0 stands for no entry of the table: square 1 is table[0] and square 3
  // is table[2].
  int labelCount = CExtColorLabelCtrl::kSquares - 1;
  ASSERT_TRUE(KimInfoGetLabelInfo(&labelCount, table));
  // The last row uses table[2], so at least three labels have to exist.
  ASSERT_GE(labelCount, 3);
  struct Row {
    const char* what;
    bool on;
    std::vector<const wchar_t*> texts;  // title, author, description
    // The filter's rating mode is the combo's index plus 1: index 0 (any rating) gives 1, at least
    // gives 2, at most gives 3 and exactly gives 4. A page that is switched off gives 1 as well.
    int comparison, stars;              // stars: -1 leaves the rating control alone
    std::vector<int> squares;           // label squares clicked
    // A rating of -1 means that the value is not compared, because with any rating it has no
    // effect.
    int32_t ratingMode, rating;
    std::vector<std::wstring> labels;
    bool ratingEnabled;
  } rows[] = {
      {"switched off", false, {L"", L"", L""}, 1, -1, {}, 1, 0, {}, false},
      {"title and author, at least 3 stars", true, {L"harbour", L"Kim", L""}, 1, 3, {}, 2, 3, {}, true},
      {"description, at most 2 stars", true, {L"", L"", L"sunny"}, 2, 2, {}, 3, 2, {}, true},
      {"exactly unrated", true, {L"", L"", L""}, 3, 0, {}, 4, 0, {}, true},
      {"any rating with two labels", true, {L"", L"", L""}, 0, -1, {1, 3}, 1, -1,
       {table[0].name, table[2].name}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Name, rating and label are given old values, so that the switched-off row proves they are
    // cleared and the other rows prove they are replaced.
    filter_->SetName(L"old");
    filter_->SetRating(2, 5);
    const wchar_t* old[] = {L"old"};
    filter_->SetColorLabels(old, 1);
    bool ratingEnabled = true, divided = false;
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      SetPageOn(sheet, kInfoPageTab, row.on);
      const HWND page = SheetPageWith(sheet, E::kComparisonId);
      ::SendDlgItemMessageW(page, E::kClearId, BM_CLICK, 0, 0);
      for (const int id : {E::kTitleId, E::kAuthorId, E::kDescriptionId}) {
        // Turns the control's id into its place in texts: title 0, author 1, description 2.
        const int n = id == E::kTitleId ? 0 : id == E::kAuthorId ? 1 : 2;
        ::SetDlgItemTextW(page, id, row.texts[n]);
      }
      ::SendDlgItemMessageW(page, E::kComparisonId, CB_SETCURSEL, row.comparison, 0);
      ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(E::kComparisonId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(::GetDlgItem(page, E::kComparisonId)));
      // Setting a combo's selection by message does not notify its parent, so the change had to be
      // sent by hand above. Only after that does the rating control's enabled state match the
      // comparison, and a click on a star can count.
      const HWND rating = ::GetDlgItem(page, E::kRatingId);
      ratingEnabled = ::IsWindowEnabled(rating) != FALSE;
      // The cast succeeds only if the page has attached its own divider class to the control; a
      // plain static control gives null.
      divided = dynamic_cast<CExtDivStaticCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(page, E::kDividerId))) != nullptr;
      // Cell 0 is clicked too: it sets zero stars, which the "exactly unrated" row needs. Only -1
      // leaves the control alone.
      if (row.stars >= 0) ClickCell(rating, row.stars, CExtRatingCtrl::kCellSize);
      for (const int square : row.squares) {
        ClickCell(::GetDlgItem(page, E::kLabelsId), square, CExtColorLabelCtrl::kPitch);
      }
      ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(ratingEnabled, row.ratingEnabled);
    EXPECT_TRUE(divided) << "the section line above the rating is the suite's divider";
    wchar_t *title = nullptr, *author = nullptr, *description = nullptr;
    filter_->GetName(&title);
    filter_->GetAuthor(&author);
    filter_->GetDescription(&description);
    EXPECT_EQ(std::wstring(title ? title : L""), row.texts[0]);
    EXPECT_EQ(std::wstring(author ? author : L""), row.texts[1]);
    EXPECT_EQ(std::wstring(description ? description : L""), row.texts[2]);
    int32_t mode = 0, value = 0;
    filter_->GetRating(&mode, &value);
    EXPECT_EQ(mode, row.ratingMode);
    if (row.rating >= 0) EXPECT_EQ(value, row.rating);
    // The array is one call's buffer: count goes in as its room and comes back as the number of
    // names. The loop below also stops at the first null entry.
    const wchar_t* names[CExtColorLabelCtrl::kSquares] = {};
    int count = CExtColorLabelCtrl::kSquares;
    filter_->GetColorLabels(names, &count);
    std::vector<std::wstring> labels;
    for (int i = 0; i < count && names[i] != nullptr; ++i) labels.emplace_back(names[i]);
    EXPECT_EQ(labels, row.labels);
  }
}

// Each row fills the keywords page; the filter then holds the keyword mode and the keywords
// split from the text, a name in double quotes kept whole. Without keywords the text is ignored
// and cannot be typed.
TEST_F(SearchSheetTest, TheKeywordsPageWritesItsModeAndTheKeywordsTyped) {
  using K = CSearchKeywordsPage;
  struct Row {
    const char* what;
    bool on;
    // The filter's mode is this index plus 1: all 1, any 2, none 3, without keywords 4. A page
    // that is switched off writes 0 whatever the combo shows.
    int mode;  // the combo's index
    const wchar_t* text;
    int32_t filterMode;
    std::vector<std::wstring> keywords;
    bool textEnabled;
  } rows[] = {
      {"switched off", false, 0, L"beach", 0, {}, false},
      {"any of three, one quoted", true, 1, L"My \"New York\" trip", 2, {L"My", L"New York", L"trip"}, true},
      {"all of them", true, 0, L"beach", 1, {L"beach"}, true},
      {"none of them", true, 2, L"city", 3, {L"city"}, true},
      {"without any keyword", true, 3, L"beach", 4, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // An old mode and keyword are set first, so the rows that expect no keywords show that the
    // list is emptied and not merely left out.
    filter_->SetKeywordMode(1);
    filter_->SetKeywordsText(L"old");
    bool textEnabled = true;
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      SetPageOn(sheet, kKeywordsPageTab, row.on);
      const HWND page = SheetPageWith(sheet, K::kModeId);
      ::SetDlgItemTextW(page, K::kTextId, row.text);
      ::SendDlgItemMessageW(page, K::kModeId, CB_SETCURSEL, row.mode, 0);
      ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(K::kModeId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(::GetDlgItem(page, K::kModeId)));
      // The text was typed before the mode was chosen, so in the "without any keyword" row the box
      // is closed but still holds "beach". The expected empty list shows that OK ignores it.
      textEnabled = ::IsWindowEnabled(::GetDlgItem(page, K::kTextId)) != FALSE;
      ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(textEnabled, row.textEnabled);
    int32_t mode = -1;
    wchar_t* list = nullptr;
    filter_->GetKeywords(&mode, &list);
    EXPECT_EQ(mode, row.filterMode);
    std::vector<std::wstring> keywords;
    // The keywords lie one after another, each closed by a zero, with an empty one as the end
    // mark. From "My" the loop steps 3 characters to "New York", then 9 to "trip", then 5 to the
    // end.
    for (const wchar_t* k = list; k != nullptr && *k != L'\0'; k += std::wcslen(k) + 1) keywords.emplace_back(k);
    EXPECT_EQ(keywords, row.keywords);
  }
}

// The names added from the keyword tree: joined by blanks after the text, a name with a blank
// between double quotes.
TEST(SearchKeywordsPage, AddedNamesFollowTheTextWithANameWithBlanksQuoted) {
  // The rows cover an empty text, which gets no blank in front, a text followed by one name, and
  // no names at all, which returns the text unchanged.
  const struct {
    std::wstring text;
    std::vector<std::wstring> names;
    std::wstring result;
  } rows[] = {
      {L"", {L"beach", L"New York"}, L"beach \"New York\""},
      {L"sea", {L"sun"}, L"sea sun"},
      {L"sea", {}, L"sea"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(CSearchKeywordsPage::AddNames(row.text, row.names.data(), static_cast<int>(row.names.size())),
              row.result);
  }
}

// Each row fills the position page; the filter then holds the point in signed decimal degrees
// and the distance, or no area when switched off. At 90 degrees the minutes and seconds are
// cleared when the page is switched on.
TEST_F(SearchSheetTest, ThePositionPageWritesThePointAndTheDistance) {
  using G = CSearchGPSPage;
  // The expected point is signed and in degrees: 48° 8' 30" north is 48 + 8.5 / 60 = 48.1417.
  // Reference 1 means south or west and turns the sign, so 70° 30' west becomes -70.5.
  struct Row {
    const char* what;
    bool on;
    std::vector<std::pair<int, const wchar_t*>> typed;
    int latRef, lonRef;
    double latitude, longitude, distance;
  } rows[] = {
      {"switched off", false, {{G::kDistanceId, L"5"}}, 0, 0, 0, 0, 0},
      {"north and east", true,
       {{G::kLatDegId, L"48"}, {G::kLatMinId, L"8"}, {G::kLatSecId, L"30"}, {G::kLonDegId, L"11"},
        {G::kLonMinId, L"34"}, {G::kLonSecId, L"0"}, {G::kDistanceId, L"5"}},
       0, 0, 48 + (8 + 30 / 60.0) / 60, 11 + 34 / 60.0, 5},
      {"south and west", true,
       {{G::kLatDegId, L"33"}, {G::kLatMinId, L"52"}, {G::kLatSecId, L"0"}, {G::kLonDegId, L"70"},
        {G::kLonMinId, L"30"}, {G::kLonSecId, L"0"}, {G::kDistanceId, L"12.5"}},
       1, 1, -(33 + 52 / 60.0), -70.5, 12.5},
      {"the pole keeps no minutes", true,
       {{G::kLatDegId, L"90"}, {G::kLatMinId, L"30"}, {G::kLatSecId, L"10"}, {G::kLonDegId, L"0"},
        {G::kLonMinId, L"0"}, {G::kLonSecId, L"0"}, {G::kDistanceId, L"1"}},
       0, 0, 90, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // An area is set beforehand, so the switched-off row must bring all three numbers back to 0.
    filter_->SetGpsArea(1, 2, 3);
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      // The page is switched off while the values are typed and takes its final state at the end.
      // Typing first matters for the pole row: it is the switching on that clears 30' 10" at 90
      // degrees.
      SetPageOn(sheet, kGpsPageTab, false);
      const HWND page = SheetPageWith(sheet, G::kLatRefId);
      for (const auto& [id, text] : row.typed) TypeSpinValue(page, id, text);
      ::SendDlgItemMessageW(page, G::kLatRefId, CB_SETCURSEL, row.latRef, 0);
      ::SendDlgItemMessageW(page, G::kLonRefId, CB_SETCURSEL, row.lonRef, 0);
      SetPageOn(sheet, kGpsPageTab, row.on);
      ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
    ASSERT_EQ(sheet.DoModal(), IDOK);
    // Starting from -1 makes sure that the zeros expected in the first row come from the filter.
    double latitude = -1, longitude = -1, distance = -1;
    filter_->GetGpsArea(&latitude, &longitude, &distance);
    // The tolerance is finer than one second of arc, which is 1 / 3600 = 0.00028 degrees, so a
    // point that is off by a whole second fails.
    EXPECT_NEAR(latitude, row.latitude, 1e-4);
    EXPECT_NEAR(longitude, row.longitude, 1e-4);
    EXPECT_NEAR(distance, row.distance, 1e-4);
  }
}

// A photo's position, written by exiftool, fills the page's point; a photo without one leaves
// the point as it was.
TEST_F(SearchSheetTest, ThePositionPageTakesThePointOfAPhoto) {
  using G = CSearchGPSPage;
  // Two small pictures that differ only in the position data written into the first one.
  const fs::path placed = root_ / "placed.jpg", plain = root_ / "plain.jpg";
  for (const fs::path& photo : {placed, plain}) {
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", "32x24", "xc:gray", photo.string()}).exit_code, 0);
  }
  // The position is stored as plain positive numbers with the references S and W beside them. The
  // page has to read both to arrive at -33.5 and -70.25.
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/env", {"exiftool", "-q", "-overwrite_original", "-GPSLatitude=33.5",
                                                      "-GPSLatitudeRef=S", "-GPSLongitude=70.25", "-GPSLongitudeRef=W",
                                                      placed.string()})
                .exit_code,
            0);
  double latitude = 0, longitude = 0, distance = 0;
  null_host::WhenIdle([&] {
    const HWND sheet = ::GetActiveWindow();
    SetPageOn(sheet, kGpsPageTab, true);
    const HWND page = SheetPageWith(sheet, G::kLatRefId);
    auto* gps = dynamic_cast<CSearchGPSPage*>(CWnd::FromHandlePermanent(page));
    ASSERT_NE(gps, nullptr);
    // A photo gives a point but no distance, so this part of the area is typed.
    TypeSpinValue(page, G::kDistanceId, L"2");
    // The order matters: the photo with a position comes first, and the one without follows. If
    // the second call cleared or replaced the point, the checks below would find it.
    gps->TakePositionFrom(kp::Utf8ToWide(placed.string()).c_str());
    gps->TakePositionFrom(kp::Utf8ToWide(plain.string()).c_str());
    ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
  });
  CSearchSheet sheet(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
  ASSERT_EQ(sheet.DoModal(), IDOK);
  filter_->GetGpsArea(&latitude, &longitude, &distance);
  EXPECT_NEAR(latitude, -33.5, 1e-3);
  EXPECT_NEAR(longitude, -70.25, 1e-3);
  EXPECT_NEAR(distance, 2, 1e-4);
}

// The map button opens the position dialog on the page's point; the point pasted there and
// taken with OK becomes the page's, and the filter's area.
TEST_F(SearchSheetTest, ThePositionPageTakesThePointPickedOnTheMap) {
  using G = CSearchGPSPage;
  // The dialog's starting point is copied out here, because it has to be checked after the dialog
  // is gone and before its point replaces the page's.
  double shownLatitude = 0, shownLongitude = 0;
  int shownSouth = -1, shownWest = -1;
  null_host::WhenIdle([&] {
    const HWND sheet = ::GetActiveWindow();
    SetPageOn(sheet, kGpsPageTab, true);
    const HWND page = SheetPageWith(sheet, G::kLatRefId);
    TypeSpinValue(page, G::kLatDegId, L"10");
    ::SendDlgItemMessageW(page, G::kLonRefId, CB_SETCURSEL, 1, 0);
    TypeSpinValue(page, G::kLonDegId, L"20");
    TypeSpinValue(page, G::kDistanceId, L"5");
    // Queued before the map button is clicked, since the dialog runs its own loop inside that
    // click. The OK of the sheet then follows only when the dialog has been answered.
    null_host::WhenIdle([&] {
      const HWND picker = ::GetActiveWindow();
      auto* dialog = dynamic_cast<CGPSGetFromMapDlg*>(CWnd::FromHandlePermanent(picker));
      ASSERT_NE(dialog, nullptr) << "no position dialog";
      double minutes = 0, seconds = 0;
      // The dialog hands out degrees, minutes and seconds apart from the direction, so 20° west
      // shows as 20 with the west flag at 1 and not as -20.
      dialog->GetLatitude(&shownLatitude, &minutes, &seconds, &shownSouth);
      dialog->GetLongitude(&shownLongitude, &minutes, &seconds, &shownWest);
      ::SendDlgItemMessageW(picker, CGPSGetFromMapDlg::kPasteId, BM_CLICK, 0, 0);
      ::SendDlgItemMessageW(picker, IDOK, BM_CLICK, 0, 0);
    });
    // Latitude comes first, and the signs carry the direction. The point lies south and east while
    // the page holds north and west, so both references must change. The clipboard has to be
    // filled before the click that opens the dialog.
    PutClipboardText("-12.5 30.75");
    ::SendDlgItemMessageW(page, G::kFromMapId, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
  });
  CSearchSheet sheet(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
  ASSERT_EQ(sheet.DoModal(), IDOK);
  EXPECT_DOUBLE_EQ(shownLatitude, 10);
  EXPECT_EQ(shownSouth, 0);
  EXPECT_DOUBLE_EQ(shownLongitude, 20);
  EXPECT_EQ(shownWest, 1);
  double latitude = 0, longitude = 0, distance = 0;
  filter_->GetGpsArea(&latitude, &longitude, &distance);
  EXPECT_NEAR(latitude, -12.5, 1e-3);
  EXPECT_NEAR(longitude, 30.75, 1e-3);
  EXPECT_NEAR(distance, 5, 1e-4);
}

// Typed fractions as the camera data page reads them back: reduced, a larger number over a
// smaller one kept to two decimals, a comma taken for a point, and clamped to the ranges.
TEST(SearchAdvExifPg, TypedFractionsAreReducedClampedAndShown) {
  using A = CSearchAdvExifPg;
  // The three limits are the allowed range of the numerator and the largest denominator. In the
  // rows, 1/20000 becomes 1/10000 by the last of them, a zero denominator is read as 1, and an
  // empty text gives 0/1.
  const struct {
    const wchar_t* typed;
    int32_t minNumerator, maxNumerator, maxDenominator;
    A::Fraction fraction;
    const wchar_t* shown;
  } rows[] = {
      {L"1/250", 0, 1000, 10000, {1, 250}, L"1/250"},
      {L"0,5", 0, 1000, 10000, {1, 2}, L"1/2"},
      {L"2", 0, 1000, 10000, {2, 1}, L"2.00"},
      {L"4/3", 0, 1000, 10000, {133, 100}, L"1.33"},
      {L"-1/3", -10, 10, 10, {-1, 3}, L"-1/3"},
      {L"", 0, 1000, 10000, {0, 1}, L"0/1"},
      {L"1/0", 0, 1000, 10000, {1, 1}, L"1.00"},
      {L"1/20000", 0, 1000, 10000, {1, 10000}, L"1/10000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.typed));
    const A::Fraction f = A::ParseFraction(row.typed, row.minNumerator, row.maxNumerator, row.maxDenominator);
    EXPECT_EQ(f, row.fraction) << f.numerator << "/" << f.denominator;
    // Shown as typed fractions only below one: 1/250 stays "1/250", while 133/100 is shown as
    // "1.33" and 1/1 as "1.00".
    EXPECT_EQ(A::ShowFraction(f), row.shown);
  }
}

// Each row sets the camera data page's comparisons; the filter then holds one record per used
// comparison, in the page's order, with its item, type, value and code.
TEST_F(SearchSheetTest, TheCameraDataPageWritesOneConditionPerComparison) {
  using A = CSearchAdvExifPg;
  // One comparison: the combo, the index to choose in it, and the control for its value. The flash
  // row has no value control, so its id is 0 and its text null.
  struct Set {
    int modeId, mode, valueId;
    const wchar_t* value;  // null: no value control
  };
  struct Kept {
    uint32_t id;
    // The code is the filter's own and not the combo's index: index 1 gives 5 for the aperture but
    // 3 for the flash.
    int32_t code;
    double value;
  };
  struct Row {
    const char* what;
    bool on;
    std::vector<Set> set;
    std::vector<Kept> kept;
    bool exposureEnabled;
  } rows[] = {
      {"switched off", false, {{A::kApertureModeId, 1, A::kApertureId, L"4"}}, {}, false},
      {"aperture, exposure time and ISO", true,
       {{A::kApertureModeId, 1, A::kApertureId, L"4"},
        {A::kExposureModeId, 3, A::kExposureId, L"1/250"},
        {A::kIsoModeId, 2, A::kIsoId, L"400"}},
       {{17, 5, 4.0}, {16, 6, 1.0 / 250}, {21, 2, 400}},
       true},
      {"compensation and a flash that fired", true,
       {{A::kCompensationModeId, 5, A::kCompensationId, L"-1/3"}, {A::kFlashModeId, 1, 0, nullptr}},
       {{23, 4, -1.0 / 3}, {15, 3, 0}},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // One old condition stands in the filter before each row, so the switched-off row must end
    // with a count of 0.
    const InfoItemDetails old{};
    const int32_t oldCode = 4;
    filter_->SetInfoValueConditions(&old, &oldCode, 1);
    bool exposureEnabled = true;
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      SetPageOn(sheet, kCameraPageTab, row.on);
      const HWND page = SheetPageWith(sheet, A::kApertureModeId);
      // Every comparison is first set to "not used". The page reopens with what the last OK left,
      // so the aperture chosen in one row would otherwise add a record to the next.
      for (const int id : {A::kApertureModeId, A::kExposureModeId, A::kIsoModeId, A::kCompensationModeId,
                           A::kFlashModeId, A::kFocalModeId, A::kSimilarModeId}) {
        ::SendDlgItemMessageW(page, id, CB_SETCURSEL, 0, 0);
      }
      for (const Set& set : row.set) {
        ::SendDlgItemMessageW(page, set.modeId, CB_SETCURSEL, set.mode, 0);
        if (set.value != nullptr) ::SetDlgItemTextW(page, set.valueId, set.value);
      }
      // The combos change only while the page is on, and each change enables again.
      if (row.on) ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(A::kApertureModeId, CBN_SELCHANGE), 0);
      // The exposure value is open only in the row that chose an exposure comparison. The change
      // reported above was the aperture's, so this also shows that one change refreshes the other
      // value controls.
      exposureEnabled = ::IsWindowEnabled(::GetDlgItem(page, A::kExposureId)) != FALSE;
      ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(exposureEnabled, row.exposureEnabled);
    int count = -1;
    filter_->GetInfoValueConditionCount(&count);
    // Stops the row on a wrong count, because the buffers below are sized from the expected
    // records.
    ASSERT_EQ(count, static_cast<int>(row.kept.size()));
    std::vector<InfoItemDetails> records(row.kept.size());
    std::vector<int32_t> codes(row.kept.size());
    if (count > 0) filter_->GetInfoValueConditions(records.data(), codes.data(), count);
    for (size_t i = 0; i < row.kept.size(); ++i) {
      const InfoItemDetails& r = records[i];
      EXPECT_EQ(r.id, row.kept[i].id);
      EXPECT_EQ(codes[i], row.kept[i].code);
      // Each item keeps its value in the form its type names: a real number, a fraction or a whole
      // number. All are brought to a double for one comparison, so a stored 1/250 is compared as
      // 0.004.
      const double value = r.type == kInfoTypeFloat      ? r.value.real
                           : r.type == kInfoTypeRational ? static_cast<double>(r.value.rational.numerator) /
                                                               r.value.rational.denominator
                                                         : r.value.integer;
      EXPECT_NEAR(value, row.kept[i].value, 1e-4);
    }
  }
}

// The information, keywords, camera data and position pages remember their values and boxes
// from one OK to the next opening, and Reset takes each back to its reset state, switched off.
TEST_F(SearchSheetTest, TheInformationKeywordsCameraAndPositionPagesRememberAndReset) {
  using E = CSearchExifPage;
  using K = CSearchKeywordsPage;
  using A = CSearchAdvExifPg;
  using G = CSearchGPSPage;
  struct Seen {
    std::vector<int> boxes;
    // The starting values of -1 cannot be mistaken for a real selection or rating, so a control
    // that was not found shows up as a failure.
    int comparison = -1, stars = -1, keywordMode = -1, apertureMode = -1;
    std::wstring keywords, aperture;
    double latitude = -1;
  };
  const int tabs[] = {kInfoPageTab, kKeywordsPageTab, kCameraPageTab, kGpsPageTab};
  // Reads all four pages of an open sheet without changing them, so it can be called before and
  // after Reset in the same opening.
  const auto look = [&](HWND sheet) {
    Seen seen;
    for (const int tab : tabs) seen.boxes.push_back(TabBoxImage(sheet, tab));
    const HWND info = PageOfTab(sheet, kInfoPageTab);
    seen.comparison = static_cast<int>(::SendDlgItemMessageW(info, E::kComparisonId, CB_GETCURSEL, 0, 0));
    if (auto* stars = dynamic_cast<CExtRatingCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(info, E::kRatingId)))) {
      seen.stars = stars->GetRating();
    }
    const HWND keywords = SheetPageWith(sheet, K::kModeId);
    seen.keywordMode = static_cast<int>(::SendDlgItemMessageW(keywords, K::kModeId, CB_GETCURSEL, 0, 0));
    seen.keywords = ItemText(keywords, K::kTextId);
    const HWND camera = SheetPageWith(sheet, A::kApertureModeId);
    seen.apertureMode = static_cast<int>(::SendDlgItemMessageW(camera, A::kApertureModeId, CB_GETCURSEL, 0, 0));
    seen.aperture = ItemText(camera, A::kApertureId);
    const HWND position = SheetPageWith(sheet, G::kLatRefId);
    // Read as text and then turned into a number, because the spin edit may show 10 with decimals.
    seen.latitude = std::wcstod(ItemText(::GetDlgItem(position, G::kLatDegId), kValueEditId).c_str(), nullptr);
    return seen;
  };
  null_host::WhenIdle([&] {
    const HWND sheet = ::GetActiveWindow();
    // The pages are switched on before they are filled, so that their boxes are remembered as
    // checked and their controls are open to the clicks below.
    for (const int tab : tabs) SetPageOn(sheet, tab, true);
    const HWND info = PageOfTab(sheet, kInfoPageTab);
    ::SendDlgItemMessageW(info, E::kComparisonId, CB_SETCURSEL, 2, 0);
    ::SendMessageW(info, WM_COMMAND, MAKEWPARAM(E::kComparisonId, CBN_SELCHANGE), 0);
    // Comes after the reported change of the comparison, since the rating control is closed while
    // any rating will do.
    ClickCell(::GetDlgItem(info, E::kRatingId), 3, CExtRatingCtrl::kCellSize);
    const HWND keywords = SheetPageWith(sheet, K::kModeId);
    ::SendDlgItemMessageW(keywords, K::kModeId, CB_SETCURSEL, 2, 0);
    ::SetDlgItemTextW(keywords, K::kTextId, L"city");
    const HWND camera = SheetPageWith(sheet, A::kApertureModeId);
    ::SendDlgItemMessageW(camera, A::kApertureModeId, CB_SETCURSEL, 1, 0);
    ::SetDlgItemTextW(camera, A::kApertureId, L"8");
    const HWND position = SheetPageWith(sheet, G::kLatRefId);
    TypeSpinValue(position, G::kLatDegId, L"10");
    TypeSpinValue(position, G::kDistanceId, L"3");
    ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
  });
  // This sheet is closed by OK, which is what stores the values; the second sheet below reads them
  // back and is closed by Cancel.
  CSearchSheet first(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
  ASSERT_EQ(first.DoModal(), IDOK);
  Seen remembered, reset;
  null_host::WhenIdle([&] {
    const HWND sheet = ::GetActiveWindow();
    remembered = look(sheet);
    ::SendDlgItemMessageW(sheet, CSearchSheet::kResetId, BM_CLICK, 0, 0);
    // Read in the same opening, right after Reset, and not from a later one.
    reset = look(sheet);
    ::SendDlgItemMessageW(sheet, IDCANCEL, BM_CLICK, 0, 0);
  });
  CSearchSheet next(30267, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 1);
  next.DoModal();
  const int on = CCheckTabCtrl::kChecked, off = CCheckTabCtrl::kUnchecked;
  EXPECT_EQ(remembered.boxes, (std::vector<int>{on, on, on, on}));
  EXPECT_EQ(remembered.comparison, 2);
  EXPECT_EQ(remembered.stars, 3);
  EXPECT_EQ(remembered.keywordMode, 2);
  EXPECT_EQ(remembered.keywords, L"city");
  EXPECT_EQ(remembered.apertureMode, 1);
  // Typed as "8" and offered again as "8.0": the page stores the number and writes it back with
  // one decimal.
  EXPECT_EQ(remembered.aperture, L"8.0");
  EXPECT_NEAR(remembered.latitude, 10, 1e-4);
  EXPECT_EQ(reset.boxes, (std::vector<int>{off, off, off, off}));
  EXPECT_EQ(reset.comparison, 0);
  EXPECT_EQ(reset.stars, 3) << "the rating value stays";
  // Reset chooses index 1, any of the keywords, and not the first entry of the combo.
  EXPECT_EQ(reset.keywordMode, 1);
  EXPECT_EQ(reset.keywords, L"");
  EXPECT_EQ(reset.apertureMode, 0);
  EXPECT_EQ(reset.aperture, L"5.6");
  EXPECT_NEAR(reset.latitude, 0, 1e-4);
}

// A range that ends before it starts, an information page that asks for nothing, a keywords page
// asking for keywords without naming one, and a text page switched on with no text, are answered
// by a message; the sheet stays open on that page until the input is mended, and then OK holds.
TEST_F(SearchSheetTest, BadInputIsAnsweredWithAMessageAndTheSheetStaysOnItsPage) {
  using D = CSearchDatePage;
  using T = CSearchTextPage;
  using E = CSearchExifPage;
  struct Row {
    const char* what;
    int tab;
    // The first brings the page into a state OK must refuse. The second changes one thing so that
    // the same page passes.
    std::function<void(HWND page)> spoil, mend;
    UINT message;
  } rows[] = {
      {"information asking nothing", kInfoPageTab,
       [](HWND p) {
         ::SendDlgItemMessageW(p, E::kClearId, BM_CLICK, 0, 0);
         ::SendDlgItemMessageW(p, E::kComparisonId, CB_SETCURSEL, 0, 0);
       },
       [](HWND p) { ::SetDlgItemTextW(p, E::kAuthorId, L"Kim"); }, E::kNothingAskedText},
      {"keywords asked for, none typed", kKeywordsPageTab,
       [](HWND p) { ::SetDlgItemTextW(p, CSearchKeywordsPage::kTextId, L" "); },
       [](HWND p) { ::SendDlgItemMessageW(p, CSearchKeywordsPage::kModeId, CB_SETCURSEL, 3, 0); },
       CSearchKeywordsPage::kNoKeywordText},
      {"dates out of order", kDatePageTab,
       [](HWND p) {
         SetButton(p, D::kDateId, true);
         SetButton(p, D::kRangeChoiceId, true);
         SetButton(p, D::kFromOnId, true);
         SetButton(p, D::kToOnId, true);
         // The start is one day after the end. Mending opens the upper end, so the range from 2
         // May onwards is valid again.
         SetPickedDay(p, D::kFromId, 2022, 5, 2);
         SetPickedDay(p, D::kToId, 2022, 5, 1);
       },
       [](HWND p) { SetButton(p, D::kToOnId, false); }, D::kRangeOrderText},
      {"no text", kTextPageTab, [](HWND) {}, [](HWND p) { ::SetDlgItemTextW(p, T::TextId(2), L"harbour"); },
       T::kNoTextText},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::wstring shown;
    int activeAfterRefusal = -1;
    bool openAfterRefusal = false;
    HWND sheetWindow = nullptr;
    // Set below, once the sheet exists. The actions that use it run inside DoModal, so they find
    // it filled.
    CSearchSheet* running = nullptr;
    // Three actions queued in order: spoil the page and press OK, answer the message box, then
    // look at the sheet, mend the page and press OK again.
    null_host::WhenIdle([&] {
      sheetWindow = ::GetActiveWindow();
      ::SendMessageW(sheetWindow, PSM_SETCURSEL, 0, 0);
      // Only the row's own page takes part, so a message can come from no other. This also
      // switches off the page that the row before left on at its OK.
      for (const int tab : {kDatePageTab, kInfoPageTab, kKeywordsPageTab, kTextPageTab}) {
        SetPageOn(sheetWindow, tab, tab == row.tab);
      }
      row.spoil(PageOfTab(sheetWindow, row.tab));
      // Posted, so that the message box's own loop answers it after this action.
      ::PostMessageW(::GetDlgItem(sheetWindow, IDOK), BM_CLICK, 0, 0);
    });
    null_host::WhenIdle([&] {
      const HWND box = ::GetActiveWindow();
      // The item with the id 0xFFFF is the static control that holds a message box's text.
      shown = ItemText(box, 0xFFFF);
      ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    null_host::WhenIdle([&] {
      openAfterRefusal = ::IsWindow(sheetWindow) != FALSE;
      activeAfterRefusal = running->GetActiveIndex();
      row.mend(PageOfTab(sheetWindow, row.tab));
      ::SendDlgItemMessageW(sheetWindow, IDOK, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(30270, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 0);
    running = &sheet;
    // What the run prints to standard output is caught and dropped, so it does not mix with the
    // test's own report.
    testing::internal::CaptureStdout();
    // The first OK was refused, so this result comes from the second one, pressed after the
    // mending.
    EXPECT_EQ(sheet.DoModal(), IDOK);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown, LoadText(row.message));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(activeAfterRefusal, row.tab);
  }
}

// The sheet opens on the page that was shown when it closed, after OK and after Cancel alike,
// with the pages' boxes as they were left at the last OK.
TEST_F(SearchSheetTest, TheSheetReopensOnThePageLeftAndRemembersWhichPagesTakePart) {
  // The rows run in order on one registry. Each opens the sheet to leave it on a page and then
  // opens it a second time to read what was remembered. The date box becomes checked only in the
  // last row, which switches that page on and closes with OK.
  struct Row {
    int leave;         // the page shown when the sheet closes
    int button;
    int opened;        // the page the next opening shows
    int dateBox;       // the date page's box at that opening
  } rows[] = {
      {2, IDCANCEL, 2, CCheckTabCtrl::kUnchecked},
      {0, IDOK, 0, CCheckTabCtrl::kUnchecked},
      {2, IDOK, 2, CCheckTabCtrl::kUnchecked},
      {1, IDOK, 1, CCheckTabCtrl::kChecked},
  };
  // Kept outside the loop, because the action of one row checks the page that the row before it
  // recorded.
  int opened = -1, dateBox = -1, fileBox = -1;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(i);
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      if (i > 0) {
        EXPECT_EQ(opened, rows[i - 1].opened);
      }
      // Read before the click, so it shows the box as the sheet opened, while the check after the
      // click shows that it cannot be switched.
      fileBox = TabBoxImage(sheet, 0);
      ClickTabBox(sheet, 0);  // the first page is fixed: nothing changes
      EXPECT_EQ(TabBoxImage(sheet, 0), CCheckTabCtrl::kFixed);
      // Only the row that leaves on the date page switches it on; in the rows before it the box
      // must stay unchecked at the next opening.
      if (row.leave == 1) SetPageOn(sheet, kDatePageTab, true);
      ::SendMessageW(sheet, PSM_SETCURSEL, row.leave, 0);
      ::SendDlgItemMessageW(sheet, row.button, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(30270, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 0);
    sheet.DoModal();
    EXPECT_EQ(fileBox, CCheckTabCtrl::kFixed);
    // The second opening changes nothing: it reads the box and cancels, so the stored values are
    // still those of the closing under test.
    null_host::WhenIdle([&] {
      const HWND open = ::GetActiveWindow();
      dateBox = TabBoxImage(open, kDatePageTab);
      ::SendDlgItemMessageW(open, IDCANCEL, BM_CLICK, 0, 0);
    });
    CSearchSheet next(30270, CWnd::FromHandle(parent_), filter_.Get(), nullptr, nullptr, 0);
    next.DoModal();
    // Cancel of this checking opening keeps the page it opened on.
    opened = KbaLoadRegIntW(CSearchSheet::kRegistryKey, CSearchSheet::kActivePageValue, -1, -1, 99, 0);
    EXPECT_EQ(opened, row.opened);
    EXPECT_EQ(dateBox, row.dateBox);
  }
}
