// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM sent to the test's own process reaches the window it is given as one posted
// WM_CLOSE, also when it came before there was a window; after Stop, or at a second SIGTERM,
// the signal's default action ends the process.
#include "klu/shell/app/termination_signal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/ui/host_null.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"

namespace {

using std::chrono::milliseconds;

HWND MakeWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"TerminationWatchTarget";
  RegisterClassW(&wc);
  return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// The WM_CLOSE messages that reach the window within the time, taken off the queue.
int ClosesWithin(HWND window, milliseconds time) {
  int closes = 0;
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    MSG msg{};
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_CLOSE) ++closes;
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  return closes;
}

TEST(TerminationWatch, ASignalBecomesOneCloseOfTheWindowEvenWhenItCameFirst) {
  kp::ui::null_host::Scope host;
  const HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  for (const bool windowFirst : {true, false}) {
    SCOPED_TRACE(windowFirst ? "the window, then the signal" : "the signal, then the window");
    CTerminationWatch watch;
    ASSERT_TRUE(watch.Start());
    if (windowFirst) watch.SetTarget(window);
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!watch.Signalled() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(milliseconds(5));
    ASSERT_TRUE(watch.Signalled());
    if (!windowFirst) {
      EXPECT_EQ(ClosesWithin(window, milliseconds(200)), 0) << "a close went out without a window";
      watch.SetTarget(window);
    }
    EXPECT_EQ(ClosesWithin(window, milliseconds(500)), 1);
    // Setting the window again sends no second close.
    watch.SetTarget(window);
    EXPECT_EQ(ClosesWithin(window, milliseconds(100)), 0);
    watch.Stop();
  }
  DestroyWindow(window);
}

TEST(TerminationWatchDeathTest, ASecondSignalOrOneAfterStopEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CTerminationWatch watch;
        if (!watch.Start()) _exit(3);
        kill(getpid(), SIGTERM);
        while (!watch.Signalled()) std::this_thread::sleep_for(milliseconds(5));
        kill(getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(
      {
        CTerminationWatch watch;
        if (!watch.Start()) _exit(3);
        watch.Stop();
        kill(getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        _exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
