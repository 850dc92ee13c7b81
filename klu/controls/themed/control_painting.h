// SPDX-License-Identifier: GPL-3.0-or-later
// How the themed controls paint their non-client area (the border) in place of the default
// painting, in the window DC with the client area clipped away. Their client area is painted
// through PaintControlMessage of the control-window utilities.
#pragma once

#include <functional>

#include "platform/win/types.h"

// Calls paint with the window DC and the window rectangle moved to the origin; nothing when
// the window has no DC.
void PaintNonClientArea(HWND hwnd, const std::function<void(HDC dc, RECT& window)>& paint);
