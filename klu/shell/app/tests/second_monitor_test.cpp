// SPDX-License-Identifier: GPL-3.0-or-later
// The second-monitor window inside a started application on the headless host with two
// monitors: it opens full screen on the monitor the main window is not on, without taking the
// activation, its viewer follows the browser's focused photo, its layout keeps the viewer below
// the rebar and the close button in the corner, and it closes only when its viewer agrees.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/main_rebar_panel.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/frame/second_monitor_wnd.h"
#include "klu/shell/panels/module_tab_bars.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/host_null.h"
#include "platform/ui/rebar.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

using Edges = std::array<LONG, 4>;
Edges ScreenRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return {rect.left, rect.top, rect.right, rect.bottom};
}
Edges RectIn(HWND window, HWND parent) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right, rect.bottom};
}

constexpr Edges kPrimary{0, 0, 1920, 1080};
constexpr Edges kSecond{1920, 100, 3200, 1124};

// A viewer bar whose close test refuses.
class RefusingBar : public CViewerTabBar {
 public:
  BOOL CanClose() override { return FALSE; }
};

class SecondMonitor : public testing::Test {
 protected:
  void SetUp() override {
    host::UseTwoMonitors();
    runtime_ = kelvo::test::MakeTempDir("second-monitor-run");
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    root_ = kelvo::test::MakeTempDir("second-monitor");
    browser_test::MakePhoto(root_ / "a.jpg", "64x48");
    browser_test::MakePhoto(root_ / "b.jpg", "48x64");
    ASSERT_TRUE(app_.InitInstance());
    frame_ = app_.GetFrame()->GetSafeHwnd();
    browser_ = theModuleTabSet.GetActiveBrowser();
    ASSERT_NE(browser_, nullptr);
    browser_->BrowseToPath(kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] {
      int32_t count = 0;
      return browser_->Folder().GetFolder() != nullptr &&
             SUCCEEDED(browser_->Folder().GetFolder()->GetItemCount(&count, KDA_LIST_ITEMS)) && count == 2;
    }));
  }
  void TearDown() override {
    if (app_.GetFrame() != nullptr) ::SendMessageW(frame_, WM_CLOSE, 0, 0);
    app_.ExitInstance();
    fs::remove_all(root_);
    fs::remove_all(runtime_);
  }

  // The main bar's command, as its button sends it to the frame.
  void Toggle() {
    ::SendMessageW(frame_, WM_COMMAND, kSecondMonitorCommand, 0);
    host::PumpMessages();
  }
  static CKluViewer* Viewer() {
    CSecondMonitorWnd* window = theModuleTabSet.GetSecondMonitor();
    auto* bar = window != nullptr ? dynamic_cast<CViewerTabBar*>(window->GetHostedBar()) : nullptr;
    return bar != nullptr ? bar->GetModuleFrame() : nullptr;
  }
  static bool Shows(const fs::path& photo) {
    return browser_test::WaitUntil(
        [&] { return Viewer() != nullptr && Viewer()->GetCurrentFile() == kp::Utf8ToWide(photo.string()); }, true);
  }
  // The browser tells the coordinator of its new focus on a timer, which the clock runs out.
  void Focus(const wchar_t* name) {
    theModuleTabSet.SetActiveBrowser(browser_);
    ASSERT_TRUE(browser_->Folder().FocusItemByName(name));
    host::AdvanceClock(1000);
  }
  // The menu strip's height: the theme's menu height plus 4.
  static int MenuStrip() { return theThemeManager.GetMenuMetric(8) + 4; }

  fs::path runtime_, root_;
  host::Scope host_;
  CKluApp app_;
  HWND frame_ = nullptr;
  CKluBrowser* browser_ = nullptr;
};

TEST_F(SecondMonitor, ItCoversTheOtherMonitorAndItsViewerFollowsTheFocusedPhoto) {
  struct Case {
    const char* where;
    POINT frameAt;
    Edges covered;
  };
  const Case cases[] = {
      {"main window on the primary monitor", {100, 50}, kSecond},
      {"main window on the second monitor", {2000, 200}, kPrimary},
  };
  Focus(L"a.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    ::ShowWindow(frame_, SW_RESTORE);
    ASSERT_TRUE(::SetWindowPos(frame_, nullptr, c.frameAt.x, c.frameAt.y, 1000, 700, SWP_NOZORDER));
    Toggle();
    CSecondMonitorWnd* window = theModuleTabSet.GetSecondMonitor();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(theModuleTabSet.IsSecondMonitorShown());
    const HWND hwnd = window->GetSafeHwnd();
    EXPECT_EQ(ScreenRect(hwnd), c.covered);
    EXPECT_TRUE(::IsWindowVisible(hwnd));
    EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), frame_);
    EXPECT_NE(::GetActiveWindow(), hwnd);  // shown without taking the activation
    ASSERT_NE(Viewer(), nullptr);
    EXPECT_TRUE(Viewer()->IsSecondMonitorViewer());
    // The focused photo shows at once; then the viewer follows the focus.
    EXPECT_TRUE(Shows(root_ / "a.jpg"));
    Focus(L"b.jpg");
    EXPECT_TRUE(Shows(root_ / "b.jpg"));
    Focus(L"a.jpg");
    EXPECT_TRUE(Shows(root_ / "a.jpg"));
    // The viewer is no tab of the main window's.
    EXPECT_EQ(theModuleTabSet.CountTabsOfKind(ModuleTab::kViewer), 0);

    // Its close button closes it through the main window, which stays open.
    RECT button{};
    ::GetWindowRect(window->GetCloseButton(), &button);
    host::Click({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    host::PumpMessages();
    EXPECT_FALSE(theModuleTabSet.IsSecondMonitorShown());
    EXPECT_EQ(theModuleTabSet.GetSecondMonitor(), nullptr);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(::IsWindow(frame_));
  }
}

TEST_F(SecondMonitor, WithOneMonitorTheCommandDoesNothing) {
  host::UseOneMonitor();
  Toggle();
  EXPECT_FALSE(theModuleTabSet.IsSecondMonitorShown());
  EXPECT_EQ(theModuleTabSet.GetSecondMonitor(), nullptr);
}

TEST_F(SecondMonitor, TheViewerSitsBelowTheRebarAndTheCloseButtonInTheCorner) {
  Toggle();
  CSecondMonitorWnd* window = theModuleTabSet.GetSecondMonitor();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->GetSafeHwnd();
  const HWND viewer = window->GetHostedBar()->GetSafeHwnd();
  const int top = CSecondMonitorWnd::kCaptionHeight + MenuStrip();
  EXPECT_EQ(window->GetContentTop(), top);
  EXPECT_EQ(RectIn(viewer, hwnd), (Edges{0, top, 1280, 1024}));
  EXPECT_EQ(RectIn(window->GetMenuBarWindow(), hwnd)[1], 30);

  // A rebar in the window's panel: the viewer moves down by its height, and again when a band
  // grows, through the rebar's own notice.
  CMainReBarPanel* panel = window->GetReBarPanel();
  const HWND rebar = CreateWindowExW(0, REBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 1280, 10,
                                     panel->GetSafeHwnd(), reinterpret_cast<HMENU>(1025), nullptr, nullptr);
  ASSERT_NE(rebar, nullptr);
  const HWND tool = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, rebar, nullptr, nullptr,
                                    nullptr);
  REBARBANDINFOW band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_ID | RBBIM_SIZE;
  band.hwndChild = tool;
  band.cyMinChild = 30;
  band.cxMinChild = 200;
  band.cx = 200;
  band.wID = 1;
  ASSERT_TRUE(::SendMessageW(rebar, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band)));
  panel->SetReBar(rebar);
  window->RecalcLayout();
  const int low = static_cast<int>(::SendMessageW(rebar, RB_GETBARHEIGHT, 0, 0));
  ASSERT_GE(low, 30);
  EXPECT_EQ(RectIn(panel->GetSafeHwnd(), hwnd), (Edges{0, top, 1280, top + low}));
  EXPECT_EQ(RectIn(viewer, hwnd), (Edges{0, top + low, 1280, 1024}));
  band.fMask = RBBIM_CHILDSIZE;
  band.cyMinChild = 70;
  ASSERT_TRUE(::SendMessageW(rebar, RB_SETBANDINFOW, 0, reinterpret_cast<LPARAM>(&band)));
  host::PumpMessages();
  const int high = static_cast<int>(::SendMessageW(rebar, RB_GETBARHEIGHT, 0, 0));
  ASSERT_GT(high, low);
  EXPECT_EQ(RectIn(viewer, hwnd), (Edges{0, top + high, 1280, 1024}));

  // The close button keeps 5 pixels from the top and the right edge at any width.
  for (const int width : {1280, 700, 333}) {
    ASSERT_TRUE(::SetWindowPos(hwnd, nullptr, 0, 0, width, 900, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(RectIn(window->GetCloseButton(), hwnd), (Edges{width - 23, 5, width - 5, 23})) << width;
    EXPECT_EQ(RectIn(viewer, hwnd), (Edges{0, top + high, width, 900})) << width;
  }
}

TEST_F(SecondMonitor, ItClosesOnlyWhenItsViewerAgrees) {
  Toggle();
  CSecondMonitorWnd* window = theModuleTabSet.GetSecondMonitor();
  ASSERT_NE(window, nullptr);
  // A bar that refuses takes the place of the viewer's (which goes with its panels).
  auto* refusing = new RefusingBar;
  ASSERT_TRUE(refusing->Create(app_.GetFrame(), ModuleTab::kViewer));
  ASSERT_NE(refusing->CreateViewerPanel(), nullptr);
  window->SetContent(refusing, nullptr);
  EXPECT_EQ(window->GetHostedBar(), refusing);
  EXPECT_EQ(::GetParent(refusing->GetSafeHwnd()), window->GetSafeHwnd());
  EXPECT_FALSE(window->CanClose());
  Toggle();
  EXPECT_TRUE(theModuleTabSet.IsSecondMonitorShown());
  EXPECT_EQ(theModuleTabSet.GetSecondMonitor(), window);
  // The main window closing takes it down all the same.
}

// The menu bar sends its commands to the viewer's panel window; a bar without a single panel
// in its place gives them back to the window itself.
TEST_F(SecondMonitor, TheMenuBarsCommandsFollowTheHostedPanel) {
  Toggle();
  CSecondMonitorWnd* window = theModuleTabSet.GetSecondMonitor();
  ASSERT_NE(window, nullptr);
  const HWND panel = window->GetHostedBar()->GetSinglePanelWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(window->MenuBar().GetOwner(), panel);
  auto* empty = new CViewerTabBar;
  ASSERT_TRUE(empty->Create(app_.GetFrame(), ModuleTab::kViewer));
  ASSERT_EQ(empty->GetSinglePanelWindow(), nullptr);
  window->SetContent(empty, nullptr);
  EXPECT_FALSE(::IsWindow(panel));
  EXPECT_EQ(window->MenuBar().GetOwner(), window->GetSafeHwnd());
}

TEST_F(SecondMonitor, ItHidesWithTheMinimizedMainWindowAndComesBackAtTheNextStart) {
  Toggle();
  CSecondMonitorWnd* window = theModuleTabSet.GetSecondMonitor();
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->GetSafeHwnd();
  ::ShowWindow(frame_, SW_MINIMIZE);
  host::PumpMessages();
  EXPECT_FALSE(::IsWindowVisible(hwnd));
  ::ShowWindow(frame_, SW_RESTORE);
  host::PumpMessages();
  EXPECT_TRUE(::IsWindowVisible(hwnd));

  ::SendMessageW(frame_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(KbaLoadRegBOOLW(L"Windows\\Second", L"Enabled", 0, 0), 1);
  app_.ExitInstance();
  ASSERT_TRUE(app_.InitInstance());
  frame_ = app_.GetFrame()->GetSafeHwnd();
  EXPECT_TRUE(theModuleTabSet.IsSecondMonitorShown());
  ASSERT_NE(theModuleTabSet.GetSecondMonitor(), nullptr);
  EXPECT_EQ(ScreenRect(theModuleTabSet.GetSecondMonitor()->GetSafeHwnd()), kSecond);
}

}  // namespace
