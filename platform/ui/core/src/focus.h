// SPDX-License-Identifier: GPL-3.0-or-later
// Capture, keyboard focus and activation. Each thread has its own focus, active window and
// capture, as each Windows thread has its own input state; the foreground window is the
// process's.
#pragma once

#include <cstdint>

#include "platform/ui/core/src/window.h"

namespace kp::ui {

// The input state of one thread.
struct ThreadInput {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HWND mouse_window = nullptr;  // the window the last mouse message went to
  bool mouse_nonclient = false;
  // TrackMouseEvent: the window and what it waits for.
  HWND tracked = nullptr;
  DWORD tracked_flags = 0;
  DWORD hover_time = 0;
  uint64_t hover_due = 0;
  POINT hover_origin{};
};
ThreadInput& CurrentInput();

HWND ThreadFocus();
HWND ThreadActive();
HWND ThreadCapture();
// The focus and active window of the thread that takes the keyboard: the thread of the
// foreground window, as on Windows, else the calling thread.
struct KeyboardWindows {
  HWND focus = nullptr;
  HWND active = nullptr;
};
KeyboardWindows KeyboardTarget();
// Whether the top-level window is the foreground window and the active window of its thread.
bool IsActiveForeground(HWND top);
// Makes the top-level window the foreground window, and its own thread activates it (at once
// when that is the calling thread); `mouse` gives WA_CLICKACTIVE.
void ActivateForeground(HWND top, bool mouse);
// The top-level window that takes over when `hwnd` goes away or hides: its owner when
// visible, else the topmost visible, enabled top-level window of the thread.
HWND NextToActivate(HWND hwnd);

// Activates a top-level window (null: none) with WM_NCACTIVATE/WM_ACTIVATE and moves the
// focus into it; `mouse` gives WA_CLICKACTIVE.
void ActivateWindow(HWND hwnd, bool mouse);
// Before a window tree is destroyed: releases the capture it holds and moves the focus and
// activation out of it.
void LeaveDyingTree(HWND root);
// After destruction: forgets any reference to the window.
void ForgetWindow(HWND hwnd);

}  // namespace kp::ui
