// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's pixels as the X server shows them, read through its shared-memory extension.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "platform/win/types.h"

namespace kp::ui::qt_host {

// Copies the root window's pixels within `area` (not empty) as 0x00RRGGBB top-down rows of the
// area's width into `pixels`, black beyond the root window. False when the server lacks the
// shared-memory extension (a remote display), its screen is not 32 bits a pixel in true
// colour, or a request fails.
bool ReadRootPixels(xcb_connection_t* connection, const RECT& area, uint32_t* pixels);

}  // namespace kp::ui::qt_host
