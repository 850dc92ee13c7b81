// SPDX-License-Identifier: GPL-3.0-or-later
// The window procedures of the "ComboBox" class and of its list's class "ComboLBox".
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

LRESULT ComboBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
// Registers "ComboBox" and "ComboLBox" (a list box whose messages the combo box drives).
bool RegisterComboBoxClasses();

}  // namespace kp::ui
