// SPDX-License-Identifier: GPL-3.0-or-later
// The browser window's item operations on its own folder of real photos: the enabling answers
// follow its selection, and a rename and a copy act on the files with the window as owner.
#include <gtest/gtest.h>

#include <filesystem>

#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/fileops/tests/finish_file_operations.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/message_log.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

class BrowserOperationsTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot("Software\\KelvoBrowserOperationsTest");
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    SetShellObjects({.coordinator = &coordinator_, .mediaContext = context_});
    SetAppMediaContext(context_);
    root_ = kelvo::test::MakeTempDir("browser-operations");
    for (const char* name : {"a.jpg", "b.jpg"}) browser_test::MakePhoto(root_ / name, "64x48");
    main_ = CreateWindowExW(0, log_.ClassName().c_str(), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(browser_.CreateIn(CWnd::FromHandle(main_), 1));
  }
  void TearDown() override {
    browser_.DestroyWindow();
    DestroyWindow(main_);
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    StartedMediaTest::TearDown();
    fs::remove_all(root_);
  }

  null_host::MessageLog log_{L"BrowserOperationsTestMain"};
  HINSTANCE module_ = nullptr;
  CKluCoordinator coordinator_;
  fs::path root_;
  HWND main_ = nullptr;
  CKluBrowser browser_;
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

}  // namespace
