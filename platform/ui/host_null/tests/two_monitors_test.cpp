// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host's two-monitor setting, seen through the monitor functions of the window layer.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/monitor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

using kp::ui::null_host::MessageLog;
namespace null_host = kp::ui::null_host;

// Checks that a second monitor shows up consistently in system metrics, enumeration, monitor
// lookups and work areas. SetUp switches the host to two monitors after the members are built, so
// the setting applies to the host that host_ opened. The expected numbers describe one desktop:
// the primary monitor starts at 0, 0 and is 1920 wide, and the second covers 1920, 100 to 3200,
// 1124.
class TwoMonitors : public testing::Test {
 protected:
  void SetUp() override { null_host::UseTwoMonitors(); }

  HWND Create(int x, int y) {
    return CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP, x, y, 400, 300, nullptr, nullptr, nullptr,
                           nullptr);
  }
  static MONITORINFO Info(HMONITOR monitor) {
    MONITORINFO info{};
    // GetMonitorInfoW reads cbSize to tell which structure it has to fill, so it must be set
    // before the call.
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetMonitorInfoW(monitor, &info));
    return info;
  }

  null_host::Scope host_;
  MessageLog log_{L"TwoMonitorsLog"};
};

BOOL Collect(HMONITOR monitor, HDC, LPRECT rect, LPARAM data) {
  // data carries the address of the caller's vector. Returning TRUE keeps the enumeration going to
  // the next monitor.
  reinterpret_cast<std::vector<std::pair<HMONITOR, RECT>>*>(data)->emplace_back(monitor, *rect);
  return TRUE;
}

TEST_F(TwoMonitors, BothMonitorsEnumerateWithTheirWorkAreas) {
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1920 + 1280);
  // The second monitor starts 100 lower than the primary one, and its bottom edge sets the height
  // of the whole desktop.
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 100 + 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);

  std::vector<std::pair<HMONITOR, RECT>> seen;
  ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, Collect, reinterpret_cast<LPARAM>(&seen)));
  ASSERT_EQ(seen.size(), 2u);
  const MONITORINFO primary = Info(seen[0].first);
  EXPECT_EQ(primary.dwFlags, MONITORINFOF_PRIMARY);
  EXPECT_EQ(primary.rcMonitor.right, 1920);
  EXPECT_EQ(primary.rcWork.bottom, 1040);
  const MONITORINFO second = Info(seen[1].first);
  EXPECT_EQ(second.dwFlags, 0u);
  EXPECT_EQ(second.rcMonitor.left, 1920);
  EXPECT_EQ(second.rcMonitor.top, 100);
  EXPECT_EQ(second.rcMonitor.bottom, 1124);
  EXPECT_EQ(second.rcWork.right, 3200);
  RECT work{};
  // This call knows no monitor argument and reports the work area of the primary one.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.bottom, 1040);

  // Back to one monitor: the second one is gone.
  null_host::UseOneMonitor();
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
  // The point lies on the second monitor while there are two, so a null answer shows the lookup
  // follows the setting.
  EXPECT_EQ(MonitorFromPoint({2000, 500}, MONITOR_DEFAULTTONULL), nullptr);
}

TEST_F(TwoMonitors, WindowsAndRectanglesFindTheMonitorTheyMostlyCover) {
  const HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL);
  // This is the second monitor's top left corner. Right edges are exclusive, so x 1920 is already
  // outside the primary one.
  const HMONITOR second = MonitorFromPoint({1920, 100}, MONITOR_DEFAULTTONULL);
  ASSERT_NE(primary, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(primary, second);

  struct Case {
    RECT rect;
    HMONITOR expected;
  };
  // The larger overlap decides. From 1800 to 2200, 120 columns lie on the primary monitor and 280
  // on the second; from 1700 to 2000 it is 220 against 80. The last rectangle touches neither: it
  // ends 50 above the second monitor but starts 180 to the right of the primary one.
  const Case cases[] = {
      {{100, 100, 500, 400}, primary},
      {{2000, 200, 2400, 500}, second},
      {{1800, 200, 2200, 500}, second},   // most of it on the second screen
      {{1700, 200, 2000, 500}, primary},  // most of it on the primary one
      {{2100, 0, 2300, 50}, second},      // above the second screen, which is nearest
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MonitorFromRect(&c.rect, MONITOR_DEFAULTTONEAREST), c.expected)
        << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    const HWND window = Create(c.rect.left, c.rect.top);
    // Create gives a fixed size of 400 by 300, so the size of the case has to be set here before
    // the window is looked up.
    ASSERT_TRUE(SetWindowPos(window, nullptr, c.rect.left, c.rect.top, c.rect.right - c.rect.left,
                             c.rect.bottom - c.rect.top, SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), c.expected);
    DestroyWindow(window);
  }
  const RECT between{2100, 0, 2300, 50};
  EXPECT_EQ(MonitorFromRect(&between, MONITOR_DEFAULTTONULL), nullptr);
}

}  // namespace
