// SPDX-License-Identifier: GPL-3.0-or-later
// Window positions: the z-order lists, SetWindowPos with its messages, showing and hiding,
// and the client area that WM_NCCALCSIZE gives.
#pragma once

#include "platform/ui/core/src/window.h"

namespace kp::ui {

// Puts `child` into `parent`'s z-order after `after` (HWND_TOP, HWND_BOTTOM or a sibling),
// keeping WS_EX_TOPMOST top-level windows above the others. Lock held.
void LinkWindow(Window& parent, HWND child, HWND after);
void UnlinkWindow(Window& parent, HWND child);

// Sends WM_NCCALCSIZE (wParam FALSE) and answers the client rectangle for a window
// rectangle, both in parent client coordinates.
RECT CalcClientRect(HWND hwnd, const RECT& window_rect);

BOOL SetWindowPosImpl(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindowImpl(HWND hwnd, int command);

// Sends WM_SIZE and WM_MOVE with the window's current client area.
void SendSizeAndMove(HWND hwnd);

}  // namespace kp::ui

namespace kp::ui {

// DefWindowProc's WM_WINDOWPOSCHANGED: WM_SIZE and WM_MOVE when the client area changed.
void SendWindowPosChangedDefault(HWND hwnd, const WINDOWPOS& pos);

// The deepest visible, enabled window under a screen point whose WM_NCHITTEST is not
// HTTRANSPARENT, with that hit-test answer; null over no window.
HWND WindowAtPoint(POINT screen, LRESULT* hit);

}  // namespace kp::ui
