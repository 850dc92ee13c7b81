// SPDX-License-Identifier: GPL-3.0-or-later
// Whether an image is an 8-bit grey ramp or a 1-bit black and white picture.
#pragma once

#include "kba/kim.h"

// True for an 8-bit image whose 256 colour-table entries are (i, i, i) for i = 0 to 255.
bool KimIsGrey8(HIMAGE image);
// The same test on a 256-entry palette (the reserved bytes ignored); false for null.
bool KimIsGrey8(const RGBQUAD* palette);
// 1 for a 1-bit image whose two entries are black and white in either order, else 0.
int KimIsMonochrome(HIMAGE image);
