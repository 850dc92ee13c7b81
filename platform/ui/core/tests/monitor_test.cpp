// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "platform/ui/monitor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

// A host with two screens side by side: the primary 1920 x 1080 at the origin with a task
// bar of 40 pixels, and a 1280 x 1024 screen to its left.
class TwoScreenHost final : public kp::ui::WindowHost {
 public:
  std::vector<kp::ui::HostScreen> Screens() override {
    return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true},
            {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, 96, false}};
  }
  uint64_t NowMs() override { return 0; }
  POINT CursorPos() override { return {}; }
  void SetCursorPos(POINT) override {}
  void SetCursorShape(HCURSOR) override {}
  void TopLevelCreated(HWND) override {}
  void TopLevelMoved(HWND, const RECT&) override {}
  void TopLevelShown(HWND, bool) override {}
  void TopLevelDestroyed(HWND) override {}
  void Present(HWND, const RECT&) override {}
};

class MonitorTest : public testing::Test {
 protected:
  void SetUp() override { previous_ = kp::ui::SetWindowHost(&host_); }
  void TearDown() override { kp::ui::SetWindowHost(previous_); }

  static MONITORINFOEXW Info(HMONITOR monitor) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetMonitorInfoW(monitor, &info));
    return info;
  }

  TwoScreenHost host_;
  kp::ui::WindowHost* previous_ = nullptr;
};

TEST_F(MonitorTest, ThePrimaryScreenComesFirst) {
  const MONITORINFOEXW primary = Info(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONULL));
  EXPECT_EQ(primary.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_EQ(primary.rcWork.bottom, 1040);
  EXPECT_STREQ(primary.szDevice, L"\\\\.\\DISPLAY1");
  const MONITORINFOEXW second = Info(MonitorFromPoint({-10, 10}, MONITOR_DEFAULTTONULL));
  EXPECT_EQ(second.dwFlags, 0u);
  EXPECT_EQ(second.rcMonitor.left, -1280);
  EXPECT_STREQ(second.szDevice, L"\\\\.\\DISPLAY2");

  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.bottom, 1040);
}

TEST_F(MonitorTest, PointsOffEveryScreenFollowTheDefaultFlag) {
  const HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL);
  const HMONITOR left = MonitorFromPoint({-1, 0}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(primary, nullptr);
  ASSERT_NE(left, nullptr);
  EXPECT_NE(primary, left);
  const POINT below_left{-600, 1050};  // under the left screen, which ends at 1024
  EXPECT_EQ(MonitorFromPoint(below_left, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromPoint(below_left, MONITOR_DEFAULTTOPRIMARY), primary);
  EXPECT_EQ(MonitorFromPoint(below_left, MONITOR_DEFAULTTONEAREST), left);
  EXPECT_EQ(MonitorFromPoint({5000, 10}, MONITOR_DEFAULTTONEAREST), primary);
  // The far ends of the coordinate range still measure their distance.
  EXPECT_EQ(MonitorFromPoint({-0x7FFFFFFF - 1, 10}, MONITOR_DEFAULTTONEAREST), left);
  EXPECT_EQ(MonitorFromPoint({0x7FFFFFFF, 0x7FFFFFFF}, MONITOR_DEFAULTTONEAREST), primary);
  const RECT inverted{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1};
  EXPECT_EQ(MonitorFromRect(&inverted, MONITOR_DEFAULTTONULL), nullptr);
}

TEST_F(MonitorTest, RectanglesGoToTheScreenWithTheLargestShare) {
  const HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL);
  const HMONITOR left = MonitorFromPoint({-1, 0}, MONITOR_DEFAULTTONULL);
  const RECT mostly_left{-300, 100, 100, 200};
  const RECT mostly_primary{-100, 100, 300, 200};
  const RECT nowhere{-3000, 100, -2000, 200};
  EXPECT_EQ(MonitorFromRect(&mostly_left, MONITOR_DEFAULTTONULL), left);
  EXPECT_EQ(MonitorFromRect(&mostly_primary, MONITOR_DEFAULTTONULL), primary);
  EXPECT_EQ(MonitorFromRect(&nowhere, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromRect(&nowhere, MONITOR_DEFAULTTONEAREST), left);
  EXPECT_EQ(MonitorFromRect(&nowhere, MONITOR_DEFAULTTOPRIMARY), primary);
}

TEST_F(MonitorTest, WindowsLieOnTheScreenOfTheirRectangle) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.lpszClassName = L"MonitorTestWindow";
  RegisterClassExW(&window_class);
  const HWND window = CreateWindowExW(0, L"MonitorTestWindow", L"", WS_POPUP, -400, 10, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), MonitorFromPoint({-1, 0}, MONITOR_DEFAULTTONULL));
  DestroyWindow(window);
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL));
}

TEST_F(MonitorTest, EnumerationVisitsTheScreensThatMeetTheClip) {
  struct Seen {
    std::vector<RECT> rects;
  } seen;
  const auto record = [](HMONITOR, HDC, LPRECT rect, LPARAM data) -> BOOL {
    reinterpret_cast<Seen*>(data)->rects.push_back(*rect);
    return TRUE;
  };
  ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, record, reinterpret_cast<LPARAM>(&seen)));
  ASSERT_EQ(seen.rects.size(), 2u);
  EXPECT_EQ(seen.rects[0].left, 0);
  EXPECT_EQ(seen.rects[1].left, -1280);

  seen.rects.clear();
  const RECT clip{-50, 0, -10, 10};
  ASSERT_TRUE(EnumDisplayMonitors(nullptr, &clip, record, reinterpret_cast<LPARAM>(&seen)));
  ASSERT_EQ(seen.rects.size(), 1u);
  EXPECT_EQ(seen.rects[0].left, -1280);

  int calls = 0;
  const auto stop = [](HMONITOR, HDC, LPRECT, LPARAM data) -> BOOL {
    ++*reinterpret_cast<int*>(data);
    return FALSE;
  };
  ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, stop, reinterpret_cast<LPARAM>(&calls)));
  EXPECT_EQ(calls, 1);
}

TEST_F(MonitorTest, BadArgumentsFail) {
  MONITORINFO info{sizeof info, {}, {}, 0};
  SetLastError(0);
  EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(uintptr_t{0x1234}), &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MONITOR_HANDLE);
  info.cbSize = 12;
  EXPECT_FALSE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, nullptr, 0));
}

}  // namespace
