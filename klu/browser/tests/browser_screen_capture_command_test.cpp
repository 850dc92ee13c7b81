// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's screen capture command on the headless host: it hands the folder it shows to
// the capture settings dialog of the main frame's controller, and a confirmed dialog starts a
// run over that folder.
#include <gtest/gtest.h>

#include <string>

#include "klu/acquire/capture/screen_capture_controller.h"
#include "klu/acquire/capture/screen_capture_dialog.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/tests/idle_module_host.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kScreenCapture = 10006;

// The main frame's side of a run: no editor, no main window to hide.
struct IdleCaptureShell : IScreenCaptureShell {
  HWND MainWindow() override { return nullptr; }
  BOOL OpenImageInEditor(HIMAGE) override { return FALSE; }
  void BrowseToFolder(const wchar_t*) override {}
};

class CaptureHost : public IdleModuleHost {
 public:
  CScreenCaptureController* GetScreenCaptureController() override { return controller; }
  CScreenCaptureController* controller = nullptr;
};

class BrowserScreenCaptureTest : public BrowserWindowTest {
 protected:
  BrowserScreenCaptureTest()
      : BrowserWindowTest("Software\\KelvoBrowserCaptureTest", L"BrowserCaptureTestMain", "capture") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    SetBrowserModuleHost(&host_);
    browser_.BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
  }
  void TearDown() override {
    if (controller_.IsRunning()) controller_.Stop();
    SetBrowserModuleHost(nullptr);
    BrowserWindowTest::TearDown();
  }

  IdleCaptureShell shell_;
  CScreenCaptureController controller_{shell_};
  CaptureHost host_;
};

}  // namespace

TEST_F(BrowserScreenCaptureTest, TheShownFolderGoesToTheSettingsAndAConfirmedRunStarts) {
  host_.controller = &controller_;
  std::wstring shownFolder;
  Steps({[&] {
    shownFolder = ItemText(::GetActiveWindow(), CScreenCaptureDlg::kFolderId);
    ClickInActive(IDOK);
  }});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kScreenCapture, 0);
  const std::wstring folder = kp::Utf8ToWide(root_.string()) + L"/";
  EXPECT_EQ(shownFolder, folder);
  EXPECT_TRUE(controller_.IsRunning());
  EXPECT_EQ(std::wstring(controller_.GetSettings().folder), folder);
}
