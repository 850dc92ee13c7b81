// SPDX-License-Identifier: GPL-3.0-or-later
// Moving and sizing a top-level window from the keyboard (SC_MOVE and SC_SIZE without an
// edge, as the system menu's Move and Size send them).
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

// Runs the modal loop: the arrows move the window, or (sizing) the edge the first arrow points
// at and then the corner a crossing arrow adds, by a step of 8 pixels (Ctrl: 1); Return or a
// mouse button keeps the new place, Escape or a lost capture puts the window back. The window
// gets WM_ENTERSIZEMOVE, WM_MOVING or WM_SIZING before each step, and WM_EXITSIZEMOVE.
void MoveOrSizeWithKeys(HWND hwnd, bool size);

}  // namespace kp::ui
