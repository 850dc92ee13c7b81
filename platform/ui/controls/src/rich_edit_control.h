// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedure of the "RICHEDIT" class and its registration.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

LRESULT RichEditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
bool RegisterRichEditClass();

}  // namespace kp::ui
