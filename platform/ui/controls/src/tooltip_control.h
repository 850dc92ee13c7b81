// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedure of the "tooltips_class32" class.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

LRESULT TooltipWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace kp::ui
