// SPDX-License-Identifier: GPL-3.0-or-later
// The browser window's item operations on its own folder of real photos: the enabling answers
// follow its selection, and a rename and a copy act on the files with the window as owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "klu/browser/fileops/tests/finish_file_operations.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

class BrowserOperationsTest : public BrowserWindowTest {
 protected:
  BrowserOperationsTest()
      : BrowserWindowTest("Software\\KelvoBrowserOperationsTest", L"BrowserOperationsTestMain", "browser-operations") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(root_ / name, "64x48");
  }
};

TEST_F(BrowserOperationsTest, TheBrowsersOperationsActOnItsSelection) {
  const fs::path out = kelvo::test::MakeTempDir("browser-operations-out");
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "a.jpg").string()).c_str());
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().HasSelection(); }, true));
  EXPECT_TRUE(browser_.DeleteSelection(TRUE, FALSE));
  EXPECT_TRUE(browser_.BeginRenameFocused(TRUE, FALSE));
  EXPECT_TRUE(browser_.CopyFocusedImage(TRUE));
  EXPECT_TRUE(browser_.OpenFocusedItem(TRUE, TRUE, TRUE));
  EXPECT_TRUE(browser_.CopySelectionTo(FALSE, kp::Utf8ToWide(out.string()).c_str()));
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(kelvo::test::ReadFileBytes(out / "a.jpg"), kelvo::test::ReadFileBytes(root_ / "a.jpg"));
  EXPECT_TRUE(browser_.RenameFocused(L"pier.jpg"));
  EXPECT_TRUE(fs::exists(root_ / "pier.jpg"));
  EXPECT_TRUE(browser_.CopySelection(FALSE));
  EXPECT_TRUE(browser_.PasteIntoFolder(FALSE, TRUE));

  browser_.Folder().DeselectAll();
  EXPECT_FALSE(browser_.DeleteSelection(TRUE, FALSE));
  EXPECT_FALSE(browser_.CopySelectionTo(TRUE, kp::Utf8ToWide(out.string()).c_str()));
  EXPECT_FALSE(browser_.CopyFocusedImage(TRUE));
  EXPECT_FALSE(browser_.CutSelection(TRUE));
  EXPECT_TRUE(browser_.CreateNewFolder(TRUE, 0));
  fs::remove_all(out);
}

// Thumbnails that show no name rename the focused photo in the rename dialog, not in place.
TEST_F(BrowserOperationsTest, CellsWithoutTheirNameRenameInTheDialog) {
  coordinator_.SetShowFileName(FALSE);
  browser_.SetListMode(kViewLargeIcons);
  browser_.SetListMode(kViewThumbnails);
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "a.jpg").string()).c_str());
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().HasSelection(); }, true));
  std::wstring caption, shown;
  null_host::WhenIdle([&] {
    const HWND dialog = ::GetActiveWindow();
    wchar_t text[MAX_PATH] = {};
    ::GetWindowTextW(dialog, text, MAX_PATH);
    caption = text;
    ::GetDlgItemTextW(dialog, CRenameDlg::kNameId, text, MAX_PATH);
    shown = text;
    const size_t dot = shown.find(L'.');
    ::SetDlgItemTextW(dialog, CRenameDlg::kNameId, (L"pier" + shown.substr(std::min(dot, shown.size()))).c_str());
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_TRUE(browser_.BeginRenameFocused(FALSE, FALSE));
  wchar_t rename[64] = {};
  ::LoadStringW(AfxGetResourceHandle(), 31336, rename, 64);
  EXPECT_FALSE(caption.empty());
  EXPECT_EQ(caption, rename);
  EXPECT_EQ(shown.substr(0, 1), L"a");
  EXPECT_FALSE(browser_.IsRenaming()) << "no edit in place";
  EXPECT_TRUE(fs::exists(root_ / "pier.jpg"));
  EXPECT_FALSE(fs::exists(root_ / "a.jpg"));
}

// Albums, disc albums and web sites are made in the options' folders of their kinds: without a
// data folder none can be made, with one each kind's folder is made when it is missing.
TEST_F(BrowserOperationsTest, TheAlbumKindsNeedTheOptionsFoldersOfTheirKinds) {
  browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
  for (int kind : {1, 5, 6}) EXPECT_FALSE(browser_.CreateNewFolder(TRUE, kind)) << kind;
  coordinator_.SetDataFolder(kp::Utf8ToWide((root_ / "data").string()).c_str());
  const struct {
    int kind;
    const wchar_t* (CKluCoordinator::*folder)(bool);
  } kinds[] = {{1, &CKluCoordinator::GetAlbumsFolder},
               {5, &CKluCoordinator::GetCDBurnFolder},
               {6, &CKluCoordinator::GetHtmlSitesFolder}};
  for (const auto& entry : kinds) {
    EXPECT_TRUE(browser_.CreateNewFolder(TRUE, entry.kind)) << entry.kind;
    EXPECT_TRUE(fs::is_directory(kp::WideToUtf8((coordinator_.*entry.folder)(false)))) << entry.kind;
  }
  EXPECT_FALSE(browser_.CreateNewFolder(TRUE, 2));
}

// A browser on its own has no other browser beside it: a folder asked to open there opens here.
TEST_F(BrowserOperationsTest, WithoutTheModuleTabsAFolderForTheOtherBrowserOpensHere) {
  fs::create_directories(root_ / "harbour");
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "a.jpg").string()).c_str());
  ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().FocusItemByName(L"harbour"); }, true));
  EXPECT_TRUE(browser_.OpenFocusedItem(FALSE, FALSE, FALSE));
  wchar_t shown[MAX_PATH] = {};
  EXPECT_TRUE(browser_test::WaitUntil(
      [&] {
        return browser_.GetCurrentFolderText(shown, MAX_PATH) && fs::path(kp::WideToUtf8(shown)) == root_ / "harbour";
      },
      true))
      << kp::WideToUtf8(shown);
}

}  // namespace
