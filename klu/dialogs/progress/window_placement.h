// SPDX-License-Identifier: GPL-3.0-or-later
// Where the progress windows stand when they open.
#pragma once

#include "platform/win/types.h"

// Moves the window so that its centre is the centre of the parent's client area, without
// activating it; nothing without a parent.
void CentreOverClientArea(HWND window, HWND parent);
