// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard and mouse input as the queue readers see it: the thread's key state, the
// keyboard hooks, and mouse hover tracking.
#pragma once

#include "platform/ui/user.h"

namespace kp::ui {

// Called for every message a reader takes out of the queue: keeps the thread's key state.
void NoteInputMessage(const MSG& msg);
// The WH_KEYBOARD hooks see a key message as it is read; true when one of them discards it.
bool KeyboardHookDiscards(const MSG& msg, bool remove);
// Posts WM_MOUSEHOVER when the tracked window's hover time has passed.
void PollMouseHover();

}  // namespace kp::ui
