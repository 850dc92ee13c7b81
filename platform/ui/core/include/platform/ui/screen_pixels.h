// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what the screens show, as a screen capture does.
#pragma once

#include <cstdint>

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui {

// Copies the pixels within `area` (virtual-screen coordinates) as 0x00RRGGBB top-down rows of
// the area's width into `pixels`; parts outside every screen are black. Without a host, or on a
// host without a desktop, the shown top-level windows stacked in their order over black. False
// with ERROR_INVALID_PARAMETER for an empty area or no buffer, ERROR_NOT_SUPPORTED when the
// desktop cannot be read.
KPLATFORM_API bool ReadScreenPixels(const RECT& area, uint32_t* pixels);

}  // namespace kp::ui
