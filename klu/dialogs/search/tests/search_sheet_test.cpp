// SPDX-License-Identifier: GPL-3.0-or-later
// The search sheet on the headless host: what it shows in filter and in search mode, what OK
// writes into the filter and the folder list for what was typed, and that Cancel writes nothing.
#include "klu/dialogs/search/search_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/browser/archive/tests/recording_archive.h"
#include "klu/dialogs/search/search_archive_page.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/host_null.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// What the open sheet showed before it was answered.
struct Seen {
  std::wstring title, ok, pattern, location;
  bool locationVisible = false;
  bool subfolders = false;
};

class SearchSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoSearchSheetTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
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
    filter_.Reset();
    DestroyWindow(parent_);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
    fs::remove_all(root_);
  }

  // Runs the sheet; while it shows, reads it, types the texts (a null text is left as it is),
  // clicks the subfolder box when asked and presses the button.
  INT_PTR Run(UINT caption, KluSearchLocations* locations, IKluPath* current, int filterMode, const wchar_t* pattern,
              const wchar_t* folders, bool clickSubfolders, int button, Seen& seen) {
    null_host::WhenIdle([&] {
      const HWND sheet = ::GetActiveWindow();
      wchar_t title[128] = {};
      ::GetWindowTextW(sheet, title, 128);
      seen.title = title;
      seen.ok = ItemText(sheet, IDOK);
      seen.pattern = ItemText(sheet, CSearchSheet::kPatternId);
      seen.location = ItemText(sheet, CSearchSheet::kLocationId);
      seen.locationVisible = ::IsWindowVisible(::GetDlgItem(sheet, CSearchSheet::kLocationId));
      seen.subfolders = ::IsDlgButtonChecked(sheet, CSearchSheet::kSubfoldersId) == BST_CHECKED;
      if (pattern != nullptr) ::SetDlgItemTextW(sheet, CSearchSheet::kPatternId, pattern);
      if (folders != nullptr) ::SetDlgItemTextW(sheet, CSearchSheet::kLocationId, folders);
      if (clickSubfolders) ::SendDlgItemMessageW(sheet, CSearchSheet::kSubfoldersId, BM_CLICK, 0, 0);
      ::SendDlgItemMessageW(sheet, button, BM_CLICK, 0, 0);
    });
    CSearchSheet sheet(caption, CWnd::FromHandle(parent_), filter_.Get(), locations, current, filterMode);
    return sheet.DoModal();
  }
  std::wstring Wildcards() {
    wchar_t* pattern = nullptr;
    filter_->GetWildcards(&pattern);
    return pattern != nullptr ? pattern : L"";
  }
  std::wstring Folder(const char* name) { return kp::Utf8ToWide((root_ / name).string()); }

  HMODULE module_ = nullptr;
  null_host::Scope host_;
  HWND parent_ = nullptr;
  kp::ComPtr<IKdaFilter> filter_;
  fs::path root_;
};

TEST_F(SearchSheetTest, FilterModeEditsTheFilterInPlaceWithoutLocations) {
  struct Row {
    const wchar_t* typed;
    std::wstring wildcards;  // in the filter after OK
    bool condition;          // the wildcard group holds a condition
  };
  const Row rows[] = {
      {L"*.jpg", L"*.jpg", true},
      {L"  img_*  ", L"img_*", true},
      {L"*.*", L"", false},
      {L"", L"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.typed));
    filter_->SetWildcards(L"old*");
    Seen seen;
    EXPECT_EQ(Run(30267, nullptr, nullptr, 1, row.typed, nullptr, false, IDOK, seen), IDOK);
    EXPECT_EQ(seen.title, LoadText(30267));
    EXPECT_EQ(seen.ok, L"OK");
    EXPECT_EQ(seen.pattern, L"old*");  // the filter's own pattern shows first
    EXPECT_FALSE(seen.locationVisible);
    EXPECT_EQ(Wildcards(), row.wildcards);
    EXPECT_EQ(filter_->HasConditions(KDA_FILTER_WILDCARDS) != 0, row.condition);
  }
  // Cancel leaves the filter as it was.
  Seen seen;
  EXPECT_EQ(Run(30267, nullptr, nullptr, 1, L"*.png", nullptr, false, IDCANCEL, seen), IDCANCEL);
  EXPECT_EQ(Wildcards(), L"");
}

TEST_F(SearchSheetTest, SearchModeOffersTheCurrentFolderAndWhatWasLastTypedAndFillsTheTypedFolders) {
  kp::ComPtr<IKluPath> current;
  ASSERT_EQ(S_OK, KluCreateShellPathFromPath(Folder("a").c_str(), current.Put()));
  struct Row {
    std::wstring typedFolders;  // empty: the folder offered
    const wchar_t* typedPattern;
    bool clickSubfolders;
    // What the sheet offered, then what OK filled.
    std::wstring offeredPattern;
    bool offeredSubfolders;
    std::vector<std::wstring> folders;
    int subfolders;
  };
  const Row rows[] = {
      {L"", L"*.png", false, L"*.*", true, {Folder("a")}, 1},
      {Folder("a") + L" ; " + Folder("b") + L";", L"*.jpg", true, L"*.png", true, {Folder("a"), Folder("b")}, 0},
      {L" ; ", nullptr, false, L"*.jpg", false, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.offeredPattern));
    KluSearchLocations locations;
    Seen seen;
    EXPECT_EQ(Run(30270, &locations, current.Get(), 0, row.typedPattern,
                  row.typedFolders.empty() ? nullptr : row.typedFolders.c_str(), row.clickSubfolders, IDOK, seen),
              IDOK);
    EXPECT_EQ(seen.title, LoadText(30270));
    EXPECT_EQ(seen.ok, LoadText(30270));
    EXPECT_EQ(seen.pattern, row.offeredPattern);
    EXPECT_TRUE(seen.locationVisible);
    EXPECT_EQ(seen.location, Folder("a"));
    EXPECT_EQ(seen.subfolders, row.offeredSubfolders);
    std::vector<std::wstring> filled;
    for (const auto& path : locations.paths) {
      wchar_t text[MAX_PATH] = {};
      KluGetPathStringFromShellPathObjHack(path.Get(), text, MAX_PATH);
      filled.push_back(text);
    }
    EXPECT_EQ(filled, row.folders);
    EXPECT_EQ(locations.includeSubfolders, row.subfolders);
    EXPECT_EQ(Wildcards(), row.typedPattern != nullptr ? row.typedPattern : row.offeredPattern);
    filter_->SetWildcards(L"");
  }
  // Cancel fills and stores nothing.
  KluSearchLocations locations;
  Seen seen;
  EXPECT_EQ(Run(30270, &locations, current.Get(), 0, L"*.gif", nullptr, true, IDCANCEL, seen), IDCANCEL);
  EXPECT_TRUE(locations.paths.empty());
  EXPECT_EQ(Wildcards(), L"");
  Run(30270, &locations, current.Get(), 0, nullptr, nullptr, false, IDCANCEL, seen);
  EXPECT_EQ(seen.pattern, L"*.jpg");
  EXPECT_FALSE(seen.subfolders);
}

TEST_F(SearchSheetTest, ResetBringsTheNameAndTheSubfolderBoxBack) {
  KluSearchLocations locations;
  null_host::WhenIdle([&] {
    const HWND sheet = ::GetActiveWindow();
    ::SetDlgItemTextW(sheet, CSearchSheet::kPatternId, L"x*");
    ::SendDlgItemMessageW(sheet, CSearchSheet::kSubfoldersId, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(sheet, CSearchSheet::kResetId, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(sheet, IDOK, BM_CLICK, 0, 0);
  });
  CSearchSheet sheet(30270, CWnd::FromHandle(parent_), filter_.Get(), &locations, nullptr, 0);
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(Wildcards(), L"");
  EXPECT_EQ(locations.includeSubfolders, 1);
  EXPECT_TRUE(locations.paths.empty());
}

// Clicks the entry of the archive page's media list as the mouse would.
void ClickMedium(HWND page, int entry) {
  const HWND list = ::GetDlgItem(page, CSearchFileArchivePage::kMediaId);
  RECT item{};
  ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(&item));
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2));
  ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2));
}

TEST_F(SearchSheetTest, TheArchivePageSearchesTheCheckedMediaAndNeedsOneForOk) {
  struct Row {
    const char* what;
    std::vector<int> clicks;  // entries clicked (-1: "Check none", -2: "Reset"), in order
    std::vector<int32_t> ids;  // the filter's medium group afterwards; empty: untouched
  } rows[] = {
      {"every medium", {}, {}},
      {"Disc left out", {1}, {4, 2}},
      {"none, then Phone", {-1, 2}, {2}},
      {"Disc left out, then reset", {1, -2}, {}},
  };
  RecordingArchive archive;  // Card 4, Disc 9, Phone 2
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    filter_.Attach(KdaCreateFilter(nullptr));
    std::vector<std::wstring> entries;
    bool okWithNone = true;
    std::wstring patternAfterReset;
    null_host::WhenIdle([&] {
      const HWND page = ::GetActiveWindow();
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
          ::SendDlgItemMessageW(page, CSearchFileArchivePage::kResetId, BM_CLICK, 0, 0);
          patternAfterReset = ItemText(page, CSearchFileArchivePage::kPatternId);
          continue;
        }
        ::SendDlgItemMessageW(page, CSearchFileArchivePage::kCheckNoneId, BM_CLICK, 0, 0);
        okWithNone = ::IsWindowEnabled(::GetDlgItem(page, IDOK)) != FALSE;
      }
      ::SetDlgItemTextW(page, CSearchFileArchivePage::kPatternId, L"beach*");
      ::SendDlgItemMessageW(page, IDOK, BM_CLICK, 0, 0);
    });
    CSearchFileArchivePage page(30270, CWnd::FromHandle(parent_), filter_.Get(), &archive);
    ASSERT_EQ(page.DoModal(), IDOK);
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"Card", L"Disc", L"Phone"}));
    if (std::find(row.clicks.begin(), row.clicks.end(), -1) != row.clicks.end()) EXPECT_FALSE(okWithNone);
    if (std::find(row.clicks.begin(), row.clicks.end(), -2) != row.clicks.end()) EXPECT_EQ(patternAfterReset, L"*.*");
    EXPECT_EQ(Wildcards(), L"beach*");
    int32_t* ids = nullptr;
    int count = 0;
    filter_->GetMediumIds(&ids, &count);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + count), row.ids);
  }
}

}  // namespace
