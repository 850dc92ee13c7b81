// SPDX-License-Identifier: GPL-3.0-or-later
// The non-client part of the built-in scroll bars, called by the default window procedure
// for windows whose style has WS_HSCROLL or WS_VSCROLL.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

// WM_NCCALCSIZE: takes the bars' space from the right and bottom of the rectangle in lParam
// (rgrc[0] when wParam is TRUE), which may already be inset by the borders; returns false.
// WM_NCPAINT: draws the shown bars and the square between them; returns false, so the
// caller draws the rest of the frame.
// WM_NCHITTEST: HTVSCROLL / HTHSCROLL in *result (true) for a point on a shown bar.
// WM_NCLBUTTONDOWN / WM_NCLBUTTONDBLCLK with HTVSCROLL / HTHSCROLL: tracks the mouse in a
// modal loop (MSGF_SCROLLBAR), sending WM_VSCROLL / WM_HSCROLL with SB_ requests, and
// answers 0 (true).
// Anything else: false, and the caller handles the message as without bars.
bool HandleScrollBarNonClient(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace kp::ui
