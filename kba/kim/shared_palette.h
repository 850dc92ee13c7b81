// SPDX-License-Identifier: GPL-3.0-or-later
// The shared logical palette of the 3-3-2 colour table, which drawing selects into device
// contexts, and the 64-colour cube of the depth conversions.
#pragma once

#include <array>

#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

// The one 64-colour cube of the depth conversions: entry 16 x r + 4 x g + b holds red
// r x 85, green g x 85 and blue b x 85 (r, g, b = 0..3); red varies slowest.
const std::array<RGBQUAD, 64>& KimColorCube64();

// The logical palette of the 3-3-2 table; null outside the bitmap core's start and stop.
HPALETTE KimGetSharedPalette();
void KimCreateSharedPalette();
void KimDeleteSharedPalette();
