// SPDX-License-Identifier: GPL-3.0-or-later
// A window shown and painted reaches the screen while its thread is still busy with the posted
// work after it, as a program's start lists its first folder before it waits: its first frame
// goes to the screen as soon as the X server shows the window, not only once the thread waits
// and Qt hears of it; what is painted after it, while the thread is still busy, follows it.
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
constexpr COLORREF kRepaintColour = RGB(200, 40, 70);
constexpr uint32_t kRepaintPixel = 0xC82846u;
constexpr RECT kWindow{120, 90, 320, 240};
constexpr UINT kWorkMessage = WM_APP + 1;
// The posted work: many steps of a few milliseconds each, far longer together than the
// desktop takes to show a window.
constexpr int kWorkSteps = 400;
constexpr auto kStepTime = std::chrono::milliseconds(2);

struct Work {
  bool repaint = false;  // the work paints the window again once it has seen it
  int steps_done = 0;
  int shown_after_steps = -1;      // the steps done when the window was first seen on the screen
  int repainted_after_steps = -1;  // ... and when its second paint was
};

bool ScreenShows(uint32_t expected) {
  const RECT middle{220, 165, 221, 166};
  uint32_t pixel = 0;
  return kp::ui::ReadScreenPixels(middle, &pixel) && pixel == expected;
}

// The second paint: the whole window in another colour.
void Repaint(HWND hwnd) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd, &paint);
  const HBRUSH brush = CreateSolidBrush(kRepaintColour);
  FillRect(dc, &paint.rcPaint, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &paint);
}

// One step of the work: the thread is busy for a while and looks at the screen once. Once the
// window is seen, a repainting work paints it again at once.
void Step(HWND hwnd, Work& work) {
  const auto until = std::chrono::steady_clock::now() + kStepTime;
  while (std::chrono::steady_clock::now() < until) {
  }
  ++work.steps_done;
  if (work.shown_after_steps < 0) {
    if (!ScreenShows(kWindowPixel)) return;
    work.shown_after_steps = work.steps_done;
    if (!work.repaint) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  if (work.repaint && work.repainted_after_steps < 0 && ScreenShows(kRepaintPixel)) {
    work.repainted_after_steps = work.steps_done;
  }
}

LRESULT WorkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* const work = reinterpret_cast<Work*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_PAINT && work != nullptr && work->shown_after_steps >= 0) {
    Repaint(hwnd);
    return 0;
  }
  if (message != kWorkMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
  Step(hwnd, *work);
  return 0;
}

// Shows the window, posts the work behind it and pumps until the work is done.
void ShowAndWork(Work& work) {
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
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&work));
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  for (int step = 0; step < kWorkSteps; ++step) PostMessageW(window, kWorkMessage, 0, 0);

  ASSERT_TRUE(desktop_test::PumpUntil([&] { return work.steps_done == kWorkSteps; }));
  EXPECT_TRUE(desktop_test::PumpUntil([&] { return ScreenShows(work.repaint ? kRepaintPixel : kWindowPixel); }));
  DestroyWindow(window);
  UnregisterClassW(L"DesktopFirstFrameTest", nullptr);
  DeleteObject(wc.hbrBackground);
}

TEST(DesktopFirstFrame, AWindowReachesTheScreenWhileItsThreadWorksThroughPostedMessages) {
  Work work;
  ShowAndWork(work);
  EXPECT_GE(work.shown_after_steps, 1) << "the window reached the screen only once the work was done";
}

TEST(DesktopFirstFrame, WhatIsPaintedAfterTheFirstFrameFollowsItWhileTheThreadWorks) {
  Work work;
  work.repaint = true;
  ShowAndWork(work);
  ASSERT_GE(work.shown_after_steps, 1) << "the window reached the screen only once the work was done";
  EXPECT_GE(work.repainted_after_steps, 1) << "the second paint reached the screen only once the work was done";
}

}  // namespace
