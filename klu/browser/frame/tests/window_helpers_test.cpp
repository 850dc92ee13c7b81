// SPDX-License-Identifier: GPL-3.0-or-later
// The window helpers on real windows of the headless host: a batch of moves that outlives a
// destroyed window, records placed beyond the end, the taskbar progress where no taskbar
// object exists, and windows that cover their monitor or not.
#include "klu/browser/frame/window_helpers.h"
#include "klu/utils/taskbar_progress.h"

#include <gtest/gtest.h>

#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/monitor.h"
#include "platform/ui/styles.h"
#include "platform/win/errors.h"

namespace {

class WindowHelpersTest : public testing::Test {
 protected:
  kp::ui::null_host::Scope host_;
  kp::ui::null_host::MessageLog log_{L"WindowHelpersLog"};

  HWND Make(int x, int y, int width, int height) {
    return CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP, x, y, width, height, nullptr, nullptr,
                           nullptr, nullptr);
  }
  static RECT RectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  }
};

TEST_F(WindowHelpersTest, BatchMovesTheWindowsThatStillExistAndKeepsItsRecords) {
  const HWND gone = Make(0, 0, 10, 10), a = Make(0, 0, 10, 10), b = Make(0, 0, 10, 10);
  CWindowPosBatch batch;
  batch.Add(gone, nullptr, 1, 1, 5, 5, SWP_NOZORDER);
  batch.Add(a, nullptr, 10, 20, 30, 40, SWP_NOZORDER);
  // Beyond the end, from a record of the batch itself: the gap holds records of no window.
  batch.SetAtGrow(3, batch.Records()[1]);
  batch.SetAtGrow(3, WindowPosRecord{b, nullptr, 50, 60, 70, 80, SWP_NOZORDER});
  ASSERT_EQ(batch.Records().size(), 4u);
  EXPECT_EQ(batch.Records()[2].window, nullptr);
  DestroyWindow(gone);
  batch.Apply();
  EXPECT_EQ(RectOf(a).left, 10);
  EXPECT_EQ(RectOf(a).bottom, 60);
  EXPECT_EQ(RectOf(b).top, 60);
  EXPECT_EQ(RectOf(b).right, 120);
  // The records stay: applied again, they put a moved window back.
  SetWindowPos(a, nullptr, 0, 0, 5, 5, SWP_NOZORDER);
  batch.Apply();
  EXPECT_EQ(RectOf(a).right, 40);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(WindowHelpersTest, TaskbarProgressWithoutTaskbarObjectFailsEveryCall) {
  const HWND window = Make(0, 0, 10, 10);
  CTaskbarProgress progress;
  EXPECT_EQ(progress.Init(nullptr), E_INVALIDARG);
  const HRESULT init = progress.Init(window);
  EXPECT_TRUE(FAILED(init));
  EXPECT_NE(init, E_INVALIDARG);
  EXPECT_EQ(progress.SetProgressValue(1, 2), E_FAIL);
  EXPECT_EQ(progress.SetProgressState(TBPF_NORMAL), E_FAIL);
  progress.End();
  progress.End();
  DestroyWindow(window);
}

TEST_F(WindowHelpersTest, FullMonitorOnlyForTheMonitorsWholeRectangle) {
  MONITORINFO primary{};
  primary.cbSize = sizeof(primary);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary));
  const RECT& whole = primary.rcMonitor;
  const struct Case {
    const char* what;
    RECT rect;
    BOOL full;
  } cases[] = {
      {"the whole monitor", whole, TRUE},
      {"one pixel short", {whole.left, whole.top, whole.right - 1, whole.bottom}, FALSE},
      {"a small window", {whole.left + 10, whole.top + 10, whole.left + 110, whole.top + 110}, FALSE},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const HWND window =
        Make(test.rect.left, test.rect.top, test.rect.right - test.rect.left, test.rect.bottom - test.rect.top);
    EXPECT_EQ(IsWindowFullMonitor(window), test.full);
    DestroyWindow(window);
  }
  EXPECT_FALSE(IsWindowFullMonitor(nullptr));
}

}  // namespace
