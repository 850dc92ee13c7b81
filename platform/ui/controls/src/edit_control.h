// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedure of the "Edit" class.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
// The colour the edit's text is painted in, over the one its parent chooses (a rich edit's
// character format); CLR_INVALID gives the choice back to the parent.
void SetEditTextColour(HWND hwnd, COLORREF colour);

}  // namespace kp::ui
