// SPDX-License-Identifier: GPL-3.0-or-later
// Whether an image is an 8-bit grey ramp or a 1-bit black and white picture.
#pragma once

#include "kba/kim.h"
#include "kba/kim_batch_steps.h"

// The same test on a 256-entry palette (the reserved bytes ignored); false for null.
bool KimIsGrey8(const RGBQUAD* palette);
// 1 for a 1-bit image whose two entries are black and white in either order, else 0.
int KimIsMonochrome(HIMAGE image);
