// SPDX-License-Identifier: GPL-3.0-or-later
// The core's side of the hot-key table: window destruction and key input consult it.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

// Releases every hot key of the window (on its destruction).
void RemoveWindowHotKeys(HWND hwnd);
// Posts WM_HOTKEY for the registered combination; false when none has it.
bool PostHotKey(UINT modifiers, UINT vk);

}  // namespace kp::ui
