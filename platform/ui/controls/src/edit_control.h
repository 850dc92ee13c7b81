// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedure of the "Edit" class.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace kp::ui
