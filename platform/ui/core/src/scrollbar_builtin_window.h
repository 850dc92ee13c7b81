// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in scroll bars of windows (WS_HSCROLL, WS_VSCROLL): their data per window and
// where they lie in the non-client area.
#pragma once

#include "platform/ui/core/src/scrollbar_builtin.h"
#include "platform/win/types.h"

namespace kp::ui {

// The data of a window's SB_HORZ or SB_VERT bar (the default range 0 to 100 until set).
ScrollBarData ReadWindowBar(HWND hwnd, int bar);
void WriteWindowBar(HWND hwnd, int bar, const ScrollBarData& data);
// Whether the window has scroll bar data: a bar in its style or one set before.
bool HasWindowBars(HWND hwnd);
// Drops the data of a window that goes away.
void ForgetWindowBars(HWND hwnd);

// Whether the window shows the bar (its style has WS_HSCROLL / WS_VSCROLL).
bool WindowBarShown(HWND hwnd, int bar);
// The bar's rectangle in window coordinates (0, 0 at the window's top-left corner): beside
// the client area, at its right (SB_VERT) or below it (SB_HORZ).
RECT WindowBarRect(HWND hwnd, int bar);
// The layout of the bar in window coordinates.
ScrollLayout WindowBarLayout(HWND hwnd, int bar, const ScrollBarData& data);
// The part of the bar that the user holds down now (kNone when not tracking it).
ScrollPart PressedWindowBarPart(HWND hwnd, int bar);
// Draws a shown bar on the window's DC, with `pressed` pushed in.
void PaintWindowBar(HWND hwnd, int bar, ScrollPart pressed);

}  // namespace kp::ui
