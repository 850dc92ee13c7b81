// SPDX-License-Identifier: GPL-3.0-or-later
// The browser window on a real folder of ImageMagick photos, on the headless host: the status
// bar's panes, the status text after the focus timer on the virtual clock, the parent, back and
// forward commands and the mouse's back button, a burst of refresh requests, and a photo made
// by another program appearing.
#include "klu/browser/browser_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "kba/registry.h"
#include "kba/strings.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_log.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

using browser_test::MakePhoto;

class BrowserFrameTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    KbaSetRegRoot("Software\\KelvoBrowserFrameTest");
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    SetShellObjects({.coordinator = &coordinator_, .mediaContext = context_});
    SetAppMediaContext(context_);
    root_ = kelvo::test::MakeTempDir("frame");
    fs::create_directories(root_ / "photos");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) MakePhoto(root_ / "photos" / name, "64x48");
    main_ = CreateWindowExW(0, log_.ClassName().c_str(), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(browser_.CreateIn(CWnd::FromHandle(main_), 1));
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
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
  bool WaitUntil(const std::function<bool()>& done) { return browser_test::WaitUntil(done, true); }
  std::string Pane(int pane) const { return kp::WideToUtf8(std::wstring(browser_.GetStatusPaneText(pane))); }
  std::string Shown() {
    wchar_t text[MAX_PATH] = {};
    browser_.GetCurrentFolderText(text, MAX_PATH);
    return kp::WideToUtf8(text);
  }
  std::string SizeText(uint64_t size) {
    wchar_t text[100] = {};
    Kba::GenerateFileSizeTextW(static_cast<int64_t>(size), text, 100, 1, Kba::FileSizeBytes, 0, nullptr);
    return kp::WideToUtf8(text);
  }

  null_host::MessageLog log_{L"BrowserFrameTestMain"};
  HINSTANCE module_ = nullptr;
  CKluCoordinator coordinator_;
  fs::path root_;
  HWND main_ = nullptr;
  CKluBrowser browser_;
};

TEST_F(BrowserFrameTest, StatusBarCountsTheFolderAndShowsTheFocusedPhotoAfterTheTimer) {
  const fs::path photos = root_ / "photos";
  browser_.BrowseToPath(kp::Utf8ToWide((photos / "b.jpg").string()).c_str());
  EXPECT_EQ(Shown(), photos.string());
  ASSERT_TRUE(WaitUntil([&] { return Pane(1) == " 3 items"; })) << Pane(1);
  uint64_t all = 0;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) all += fs::file_size(photos / name);
  // The photo named on the way in is focused and selected.
  EXPECT_EQ(Pane(2), " 1 selected, " + SizeText(fs::file_size(photos / "b.jpg")));
  browser_.Folder().DeselectAll();
  browser_.UpdateStatusBar();
  EXPECT_EQ(Pane(2), " 3 items, " + SizeText(all));

  // The status text follows the focus once the focus timer has run out.
  browser_.Folder().FocusNextItem(false, false);
  null_host::PumpMessages();
  EXPECT_EQ(Pane(0), "");
  null_host::AdvanceClock(310);
  null_host::PumpMessages();
  EXPECT_EQ(Pane(0).rfind("c.", 0), 0u) << Pane(0);

  // Ten refresh requests in one burst are answered by one refresh.
  for (int i = 0; i < 10; ++i) ::PostMessageW(browser_.GetSafeHwnd(), CKluBrowser::kStatusRefreshMessage, 0, 0);
  ::SendMessageW(browser_.GetSafeHwnd(), CKluBrowser::kStatusRefreshMessage, 0, 0);
  MSG queued;
  EXPECT_FALSE(::PeekMessageW(&queued, browser_.GetSafeHwnd(), CKluBrowser::kStatusRefreshMessage,
                              CKluBrowser::kStatusRefreshMessage, PM_NOREMOVE));

  // A photo made by another program appears in the counts.
  MakePhoto(photos / "d.jpg", "32x32");
  EXPECT_TRUE(WaitUntil([&] { return Pane(1) == " 4 items"; })) << Pane(1);
}

TEST_F(BrowserFrameTest, UpBackAndForwardCommandsAndTheMouseBackButton) {
  const fs::path photos = root_ / "photos";
  browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
  const HWND window = browser_.GetSafeHwnd();
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kUpCommand, 0);
  EXPECT_EQ(Shown(), root_.string());
  ASSERT_TRUE(WaitUntil([&] { return browser_.Folder().GetFocusItem() != nullptr; }));
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kBackCommand, 0);
  EXPECT_EQ(Shown(), photos.string());
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kForwardCommand, 0);
  EXPECT_EQ(Shown(), root_.string());

  // The mouse's back and forward buttons and the keyboard's back key go through the browser.
  MSG back{window, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), 0};
  EXPECT_TRUE(browser_.PreTranslateMessage(&back));
  EXPECT_EQ(Shown(), photos.string());
  MSG forward{window, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON2), 0};
  EXPECT_TRUE(browser_.PreTranslateMessage(&forward));
  EXPECT_EQ(Shown(), root_.string());
  MSG key{window, WM_KEYDOWN, static_cast<WPARAM>(VK_BROWSER_BACK), 0};
  EXPECT_TRUE(browser_.PreTranslateMessage(&key));
  EXPECT_EQ(Shown(), photos.string());
  MSG other{window, WM_KEYDOWN, static_cast<WPARAM>('A'), 0};
  EXPECT_FALSE(browser_.PreTranslateMessage(&other));
  // The parent-folder hot key of the command table.
  ASSERT_TRUE(CCommandTable::ResetHotkeys());
  MSG up{window, WM_KEYDOWN, static_cast<WPARAM>(VK_BACK), 0};
  EXPECT_TRUE(browser_.PreTranslateMessage(&up));
  EXPECT_EQ(Shown(), root_.string());

  // The open folder is deleted: the browser shows its parent.
  ::SendMessageW(window, WM_COMMAND, CKluBrowser::kBackCommand, 0);
  ASSERT_EQ(Shown(), photos.string());
  fs::remove_all(photos);
  EXPECT_TRUE(WaitUntil([&] { return Shown() == root_.string(); })) << Shown();
}

}  // namespace
