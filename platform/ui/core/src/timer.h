// SPDX-License-Identifier: GPL-3.0-or-later
// Window and thread timers on the host's clock. A due timer becomes one WM_TIMER when its
// thread reads the queue and nothing else is waiting; reading it with PM_REMOVE starts the
// next period from the current time, so late timers never pile up.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/core/src/message_queue.h"
#include "platform/ui/user.h"

namespace kp::ui {

// The calling thread's earliest due timer that the read accepts, as WM_TIMER.
std::optional<MSG> TakeDueTimer(const WindowFilter& filter, MessageRange range, bool remove);
// When the calling thread's next timer falls due; none without timers.
std::optional<uint64_t> NextThreadTimer();
// Whether a live timer of the window (or thread, for null) with this id calls `proc`.
bool IsTimerProc(HWND hwnd, UINT_PTR id, TIMERPROC proc);
// Kills the window's timers; part of destroying it.
void RemoveWindowTimers(HWND hwnd);

}  // namespace kp::ui
