// SPDX-License-Identifier: GPL-3.0-or-later
// Timers on the virtual clock: order, replacement, killing, timer procedures, modal waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"

namespace {

using kp::ui::null_host::MessageLog;
namespace null_host = kp::ui::null_host;

// Checks timers on a virtual clock that moves when a test advances it or a modal loop waits, so
// due times can be compared exactly. The fixture builds a host, a log that supplies the window
// class and one small window, in that order, because the window needs the class name. A test sets
// timers on the window or the thread, moves the clock and compares what a log handler or timer
// procedure recorded. TearDown destroys the window while log and host still exist.
class Timers : public testing::Test {
 protected:
  null_host::Scope host_;
  MessageLog log_{L"TimersLog"};
  HWND hwnd_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);

  void TearDown() override { DestroyWindow(hwnd_); }
};

// Timers due at the same moment fire in the order they were armed. At 20, timer 3 has waited since
// 0 and timer 2 since 10, so 3 goes first; at 60 the order is 1 (armed at 30), 3 (at 40), 2 (at
// 50).
TEST_F(Timers, FireInDueOrderAsTheClockAdvances) {
  const uint64_t start = null_host::Now();
  std::vector<std::string> fired;
  log_.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_TIMER) fired.push_back(std::to_string(wParam) + "@" + std::to_string(null_host::Now() - start));
    return std::nullopt;
  });
  ASSERT_EQ(SetTimer(hwnd_, 1, 30, nullptr), 1u);
  ASSERT_EQ(SetTimer(hwnd_, 2, 10, nullptr), 2u);
  ASSERT_EQ(SetTimer(hwnd_, 3, 20, nullptr), 3u);
  null_host::AdvanceClock(60);
  const std::vector<std::string> expected{"2@10", "3@20", "2@20", "1@30", "2@30", "3@40",
                                          "2@40", "2@50", "1@60", "3@60", "2@60"};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(null_host::Now() - start, 60u);
}

TEST_F(Timers, ResettingAndKillingChangeWhatFires) {
  std::vector<WPARAM> fired;
  log_.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_TIMER) fired.push_back(wParam);
    return std::nullopt;
  });
  SetTimer(hwnd_, 7, 100, nullptr);
  null_host::AdvanceClock(50);
  SetTimer(hwnd_, 7, 100, nullptr);  // the same id starts again from now
  // The first setting would have fired at 100. The clock now stands at 110 and the new due time is
  // 150.
  null_host::AdvanceClock(60);
  EXPECT_TRUE(fired.empty());
  null_host::AdvanceClock(40);
  EXPECT_EQ(fired, std::vector<WPARAM>{7});
  EXPECT_TRUE(KillTimer(hwnd_, 7));
  null_host::AdvanceClock(500);
  EXPECT_EQ(fired.size(), 1u);
  EXPECT_FALSE(KillTimer(hwnd_, 7));
}

TEST_F(Timers, ShortPeriodsAreRaisedToTheMinimum) {
  int count = 0;
  log_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_TIMER) ++count;
    return std::nullopt;
  });
  SetTimer(hwnd_, 1, 1, nullptr);
  null_host::AdvanceClock(100);
  // With the Windows minimum of 10 ms, 100 ms hold ten ticks, not a hundred.
  EXPECT_EQ(count, 100 / static_cast<int>(USER_TIMER_MINIMUM));
}

int g_proc_calls = 0;
// Starts as a non-null dummy, so the null check in the test proves that the procedure ran.
HWND g_proc_window = reinterpret_cast<HWND>(intptr_t{1});
void CountTimer(HWND hwnd, UINT message, UINT_PTR, DWORD) {
  if (message == WM_TIMER) ++g_proc_calls;
  g_proc_window = hwnd;
}

TEST_F(Timers, ThreadTimersCallTheirProcedure) {
  g_proc_calls = 0;
  // Without a window the timer gets an id of the system's choosing, which KillTimer needs later. A
  // period of 25 fits four times into 100.
  const UINT_PTR id = SetTimer(nullptr, 0, 25, CountTimer);
  ASSERT_NE(id, 0u);
  null_host::AdvanceClock(100);
  EXPECT_EQ(g_proc_calls, 4);
  EXPECT_EQ(g_proc_window, nullptr);
  EXPECT_TRUE(KillTimer(nullptr, id));
  EXPECT_TRUE(log_.Messages({WM_TIMER}).empty());
}

void KillItself(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  ++g_proc_calls;
  EXPECT_TRUE(KillTimer(hwnd, id));
}

TEST_F(Timers, TimersMayKillThemselvesWhileTheyFire) {
  std::vector<WPARAM> fired;
  log_.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_TIMER) return std::nullopt;
    fired.push_back(wParam);
    if (wParam == 1) {
      EXPECT_TRUE(KillTimer(hwnd, 1));
    }
    // The third entry is the tick at 30, so timer 1 falls due at 70, ahead of timer 2's next tick
    // at 75.
    if (wParam == 2 && fired.size() == 3) SetTimer(hwnd, 1, 40, nullptr);  // back again, from now
    return 0;
  });
  g_proc_calls = 0;
  SetTimer(hwnd_, 1, 10, nullptr);
  SetTimer(hwnd_, 2, 15, nullptr);
  ASSERT_NE(SetTimer(nullptr, 0, 10, KillItself), 0u);
  null_host::AdvanceClock(60);
  // 1@10 kills itself; 2 fires at 15, 30 (setting 1 again, due at 70), 45 and 60.
  EXPECT_EQ(fired, (std::vector<WPARAM>{1, 2, 2, 2, 2}));
  EXPECT_EQ(g_proc_calls, 1);
  null_host::AdvanceClock(10);
  EXPECT_EQ(fired.back(), 1u);
  KillTimer(hwnd_, 2);
  KillTimer(hwnd_, 1);
}

TEST_F(Timers, AModalLoopWaitsForItsTimerOnTheVirtualClock) {
  bool done = false;
  log_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_TIMER) done = true;
    return std::nullopt;
  });
  const uint64_t start = null_host::Now();
  SetTimer(hwnd_, 1, 5000, nullptr);
  kp::ui::ModalLoop loop;
  loop.context = &done;
  loop.done = [](void* flag) { return *static_cast<bool*>(flag); };
  EXPECT_TRUE(kp::ui::RunModalLoop(loop));
  // The test does not advance the clock itself; the loop has to move it to the due time and no
  // further.
  EXPECT_EQ(null_host::Now() - start, 5000u);
  KillTimer(hwnd_, 1);
}

TEST_F(Timers, DestroyingTheWindowKillsItsTimers) {
  const HWND other = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     nullptr, nullptr);
  SetTimer(other, 1, 10, nullptr);
  DestroyWindow(other);
  uint64_t due = 0;
  // hwnd_ has no timer in this test, so one still due would belong to the destroyed window.
  EXPECT_FALSE(kp::ui::NextTimerDue(&due));
}

}  // namespace
