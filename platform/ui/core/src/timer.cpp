// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/timer.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/window.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

// Keeps the timers of all threads in one locked table and turns them into WM_TIMER messages on
// demand. SetTimer and KillTimer edit the table; no message exists until TakeDueTimer picks the
// calling thread's earliest due entry and, when asked to remove it, schedules the next period.
// NextThreadTimer tells how long a thread may wait, and IsTimerProc lets a callback be checked
// against the live timers. Times are milliseconds of the host clock, and the table's lock covers
// every read and write.
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  DWORD thread;
  UINT period;
  uint64_t due;
  TIMERPROC proc;
  uint64_t order;  // equal due times fire in the order the timers were set
};

struct TimerTable {
  std::mutex lock;
  std::vector<Timer> timers;
  // Grows with each timer set or restarted, under the lock, so no two entries share an order.
  uint64_t next_order = 0;
  UINT_PTR next_thread_id = 1;
};

// Never destroyed, so timers can still be looked up while the process exits.
TimerTable& Timers() {
  static TimerTable* const table = new TimerTable;
  return *table;
}

bool Earlier(const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; }

// Whether `timer` is the one SetTimer/KillTimer name: a window's timers by window and id,
// thread timers (null window) by id among the calling thread's own.
bool Names(const Timer& timer, HWND hwnd, UINT_PTR id, DWORD thread) {
  return timer.hwnd == hwnd && timer.id == id && (hwnd || timer.thread == thread);
}

// Thread timers get ids of their own that no live thread timer uses.
UINT_PTR FreeThreadTimerId(TimerTable& table) {
  for (;;) {
    const UINT_PTR id = table.next_thread_id++;
    // Id 0 is skipped when the counter wraps, because SetTimer answers 0 for failure.
    if (table.next_thread_id == 0) table.next_thread_id = 1;
    const bool used = std::any_of(table.timers.begin(), table.timers.end(),
                                  [id](const Timer& t) { return !t.hwnd && t.id == id; });
    if (!used) return id;
  }
}

UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  const DWORD thread = CurrentThreadId();
  // A thread can set timers only on its own windows. An unknown window has thread 0 and is refused
  // here as well.
  if (hwnd && WindowThread(hwnd) != thread) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // An interval of 0 therefore becomes USER_TIMER_MINIMUM.
  const UINT period = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  const uint64_t due = HostNowMs() + period;
  TimerTable& table = Timers();
  const std::lock_guard lock(table.lock);
  const auto existing = std::find_if(table.timers.begin(), table.timers.end(),
                                     [&](const Timer& t) { return Names(t, hwnd, id, thread); });
  // Setting a timer that exists replaces its period, callback and due time in place, so it starts
  // over. A thread timer with id 0 is a request for a new one.
  if (existing != table.timers.end() && (hwnd || id != 0)) {
    *existing = Timer{hwnd, id, thread, period, due, proc, table.next_order++};
    return id;
  }
  // A thread timer that names no existing one gets a fresh id and the requested id is ignored, so
  // callers must keep the result.
  const UINT_PTR new_id = hwnd ? id : FreeThreadTimerId(table);
  table.timers.push_back(Timer{hwnd, new_id, thread, period, due, proc, table.next_order++});
  return hwnd ? (id ? id : 1) : new_id;
}

BOOL Kill(HWND hwnd, UINT_PTR id) {
  const DWORD thread = CurrentThreadId();
  TimerTable& table = Timers();
  const std::lock_guard lock(table.lock);
  const auto erased = std::erase_if(table.timers, [&](const Timer& t) { return Names(t, hwnd, id, thread); });
  if (erased == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::optional<MSG> TakeDueTimer(const WindowFilter& filter, MessageRange range, bool remove) {
  if (!range.Contains(WM_TIMER)) return std::nullopt;
  const DWORD thread = CurrentThreadId();
  const uint64_t now = HostNowMs();
  TimerTable& table = Timers();
  const std::lock_guard lock(table.lock);
  // Points into the vector, which is valid because the lock is held and nothing is added or erased
  // until the return.
  Timer* due = nullptr;
  for (Timer& timer : table.timers) {
    if (timer.thread != thread || timer.due > now || !filter.Matches(timer.hwnd)) continue;
    if (!due || Earlier(timer, *due)) due = &timer;
  }
  if (!due) return std::nullopt;
  const MSG message{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), static_cast<DWORD>(now),
                    {0, 0}};
  // A read that does not remove leaves the timer due, so the next read finds it again. With a
  // period of 100, a timer due at 1000 but removed at 1350 is next due at 1450.
  if (remove) {
    due->due = now + due->period;
    // The fresh order puts this timer behind others with the same due time, so they take turns.
    due->order = table.next_order++;
  }
  return message;
}

std::optional<uint64_t> NextThreadTimer() {
  const DWORD thread = CurrentThreadId();
  TimerTable& table = Timers();
  const std::lock_guard lock(table.lock);
  std::optional<uint64_t> next;
  for (const Timer& timer : table.timers) {
    // The answer is an absolute time and lies in the past when a timer is already overdue.
    if (timer.thread == thread && (!next || timer.due < *next)) next = timer.due;
  }
  return next;
}

bool IsTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
  TimerTable& table = Timers();
  const std::lock_guard lock(table.lock);
  return std::any_of(table.timers.begin(), table.timers.end(),
                     [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

void RemoveWindowTimers(HWND hwnd) {
  TimerTable& table = Timers();
  const std::lock_guard lock(table.lock);
  // Needs a real window: null would match the thread timers of every thread.
  std::erase_if(table.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

bool NextTimerDue(uint64_t* due_ms) {
  const auto next = NextThreadTimer();
  // Without a timer, `due_ms` is left untouched.
  if (next && due_ms) *due_ms = *next;
  return next.has_value();
}

}  // namespace kp::ui

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  return kp::ui::RunGuarded<UINT_PTR>(0, [&] { return kp::ui::Set(hWnd, nIDEvent, uElapse, lpTimerFunc); });
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::Kill(hWnd, uIDEvent); });
}
