// SPDX-License-Identifier: GPL-3.0-or-later
// The shared logical palette of the 3-3-2 colour table, which drawing selects into device
// contexts, and the 64-colour cube of the depth conversions.
#pragma once

#include <array>

#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

// Entry 16 x i + 4 x j + k: blue i x 85, green j x 85, red k x 85 (i, j, k = 0..3).
const std::array<RGBQUAD, 64>& KimColorCube64();

// The logical palette of the 3-3-2 table; null outside the bitmap core's start and stop.
HPALETTE KimGetSharedPalette();
void KimCreateSharedPalette();
void KimDeleteSharedPalette();
