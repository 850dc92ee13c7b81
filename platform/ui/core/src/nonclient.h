// SPDX-License-Identifier: GPL-3.0-or-later
// The default non-client area: borders, caption, and the answers of DefWindowProc to
// WM_NCCALCSIZE, WM_NCHITTEST and WM_NCPAINT. Built-in scroll bars are added on top by
// the scroll-bar code.
#pragma once

#include "platform/ui/user.h"

namespace kp::ui {

LRESULT DefaultNcCalcSize(HWND hwnd, WPARAM wParam, LPARAM lParam);
LRESULT DefaultNcHitTest(HWND hwnd, POINT screen);
void DefaultNcPaint(HWND hwnd);

}  // namespace kp::ui
