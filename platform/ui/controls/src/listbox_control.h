// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedure of the "ListBox" class.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

LRESULT ListBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace kp::ui
