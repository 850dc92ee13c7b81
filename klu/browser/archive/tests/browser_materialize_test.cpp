// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's materialise step on a real folder of ImageMagick photos, on the headless host:
// the restore folder asked through the real dialog, the selection copied, and the browser then
// showing the restore folder with the copy selected, as a file command goes on with it.
#include "klu/browser/archive/browser_materialize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "kba/registry.h"
#include "klu/browser/archive/restore_folder_dialog.h"
#include "klu/browser/archive/tests/selected_names.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/message_log.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

class BrowserMaterializeTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot("Software\\KelvoBrowserMaterializeTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    theThemeManager.Initialize(0, 0, 100, 0);
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    SetShellObjects({.coordinator = &coordinator_, .mediaContext = context_});
    SetAppMediaContext(context_);
    root_ = kelvo::test::MakeTempDir("materialize_browser");
    fs::create_directories(root_ / "archived");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) browser_test::MakePhoto(root_ / "archived" / name, "32x24");
    main_ = CreateWindowExW(0, log_.ClassName().c_str(), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(browser_.CreateIn(CWnd::FromHandle(main_), 1));
  }
  void TearDown() override {
    browser_.DestroyWindow();
    DestroyWindow(main_);
    SetAppMediaContext(nullptr);
    SetShellObjects({});
    KbaDeleteRegKeyW(nullptr, nullptr);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    theThemeManager.Release();
    StartedMediaTest::TearDown();
  }
  std::set<std::string> SelectedNames() { return SelectedItemNames(browser_.Folder().GetFolder()); }

  null_host::MessageLog log_{L"BrowserMaterializeMain"};
  HINSTANCE module_ = nullptr;
  CKluCoordinator coordinator_;
  fs::path root_;
  HWND main_ = nullptr;
  CKluBrowser browser_;
};

TEST_F(BrowserMaterializeTest, TheSelectionIsCopiedAndTheCommandGoesOnInTheRestoreFolder) {
  browser_.BrowseToPath(kp::Utf8ToWide((root_ / "archived" / "b.jpg").string()).c_str());
  ASSERT_TRUE(browser_test::WaitUntil([&] { return SelectedNames() == std::set<std::string>{"b.jpg"}; }, true));
  const fs::path restore = root_ / "restored";
  null_host::WhenIdle([&] {
    const HWND dialog = GetActiveWindow();
    SetDlgItemTextW(dialog, CMediumMaterializeDialog::kFolderId, kp::Utf8ToWide(restore.string()).c_str());
    Press(dialog, IDOK);
  });
  ShownFolder shown;
  ASSERT_TRUE(BrowserMaterializer(browser_)(true, shown));
  EXPECT_TRUE(fs::exists(restore / "b.jpg"));
  EXPECT_FALSE(fs::exists(restore / "a.jpg"));
  wchar_t text[MAX_PATH] = {};
  ASSERT_TRUE(browser_.GetCurrentFolderText(text, MAX_PATH));
  EXPECT_EQ(fs::path(kp::WideToUtf8(text)), restore);
  EXPECT_EQ(shown.folder, browser_.Folder().GetFolder());
  EXPECT_EQ(shown.location, browser_.Folder().GetPath());
  EXPECT_EQ(SelectedNames(), std::set<std::string>{"b.jpg"});

  // Cancelling the restore folder leaves the browser where it is and stops the command.
  null_host::WhenIdle([] { Press(GetActiveWindow(), IDCANCEL); });
  EXPECT_FALSE(browser_.MaterializeView());
  ASSERT_TRUE(browser_.GetCurrentFolderText(text, MAX_PATH));
  EXPECT_EQ(fs::path(kp::WideToUtf8(text)), restore);
}

}  // namespace
