// SPDX-License-Identifier: GPL-3.0-or-later
// A window shown and painted reaches the screen while its thread is still busy with the posted
// work after it, as a program's start lists its first folder before it waits: its first frame
// goes to the screen as soon as the X server shows the window, not only once the thread waits
// and Qt hears of it.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/gdi/objects.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/screen_pixels.h"
#include "platform/ui/user.h"

namespace {

constexpr COLORREF kWindowColour = RGB(30, 160, 90);
constexpr uint32_t kWindowPixel = 0x1EA05Au;
constexpr RECT kWindow{120, 90, 320, 240};
constexpr UINT kWorkMessage = WM_APP + 1;
// The posted work: many steps of a few milliseconds each, far longer together than the
// desktop takes to show a window.
constexpr int kWorkSteps = 400;
constexpr auto kStepTime = std::chrono::milliseconds(2);

struct Work {
  int steps_done = 0;
  int shown_after_steps = -1;  // the steps done when the window was first seen on the screen
};

bool WindowOnScreen() {
  const RECT middle{220, 165, 221, 166};
  uint32_t pixel = 0;
  return kp::ui::ReadScreenPixels(middle, &pixel) && pixel == kWindowPixel;
}

// One step of the work: the thread is busy for a while and looks at the screen once.
LRESULT WorkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kWorkMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
  auto* work = reinterpret_cast<Work*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  const auto until = std::chrono::steady_clock::now() + kStepTime;
  while (std::chrono::steady_clock::now() < until) {
  }
  ++work->steps_done;
  if (work->shown_after_steps < 0 && WindowOnScreen()) work->shown_after_steps = work->steps_done;
  return 0;
}

TEST(DesktopFirstFrame, AWindowReachesTheScreenWhileItsThreadWorksThroughPostedMessages) {
  kp::ui::qt_host::Scope host;
  WNDCLASSW wc{};
  wc.lpfnWndProc = WorkProc;
  wc.hbrBackground = CreateSolidBrush(kWindowColour);
  wc.lpszClassName = L"DesktopFirstFrameTest";
  ASSERT_NE(RegisterClassW(&wc), 0);
  const HWND window = CreateWindowExW(0, L"DesktopFirstFrameTest", L"", WS_POPUP, kWindow.left, kWindow.top,
                                      kWindow.right - kWindow.left, kWindow.bottom - kWindow.top, nullptr, nullptr,
                                      nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Work work;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&work));
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  for (int step = 0; step < kWorkSteps; ++step) PostMessageW(window, kWorkMessage, 0, 0);

  ASSERT_TRUE(desktop_test::PumpUntil([&] { return work.steps_done == kWorkSteps; }));
  EXPECT_GE(work.shown_after_steps, 1) << "the window reached the screen only once the work was done";
  EXPECT_TRUE(desktop_test::PumpUntil(WindowOnScreen));
  DestroyWindow(window);
  UnregisterClassW(L"DesktopFirstFrameTest", nullptr);
  DeleteObject(wc.hbrBackground);
}

}  // namespace
