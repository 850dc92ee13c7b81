// SPDX-License-Identifier: GPL-3.0-or-later
// Depth rules of device-independent bitmaps shared by the image code.
#pragma once

#include "platform/win/types.h"

// A requested depth rounded up to a DIB depth: below 2 -> 1, below 5 -> 4, below 9 -> 8,
// below 25 -> 24, else 32.
WORD RoundToDibBitCount(WORD bits);
// Colour-table entries of a depth: below 2 -> 2, below 5 -> 16, below 9 -> 256, else 0.
int DibPaletteSize(WORD bits);
