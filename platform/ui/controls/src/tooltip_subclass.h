// SPDX-License-Identifier: GPL-3.0-or-later
// Tools with TTF_SUBCLASS: the tool's window gets a procedure in front of its own that
// relays its mouse messages to every tip window watching it (TTM_RELAYEVENT) before the
// window sees them. Process-wide, for windows of any thread.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

// Starts relaying the mouse messages of `window` to `tip`; a second call for the same pair
// does nothing.
void WatchToolWindow(HWND window, HWND tip);
// Stops relaying to `tip`; the window gets its own procedure back when nobody watches it
// and nobody has put a procedure in front of ours since.
void UnwatchToolWindow(HWND window, HWND tip);

}  // namespace kp::ui
