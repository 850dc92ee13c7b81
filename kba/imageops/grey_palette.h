// SPDX-License-Identifier: GPL-3.0-or-later
// Whether an image is an 8-bit grey ramp.
#pragma once

#include "kba/kim.h"

// True for an 8-bit image whose 256 colour-table entries are (i, i, i) for i = 0 to 255.
bool KimIsGrey8(HIMAGE image);
// True for 256 palette entries (i, i, i) for i = 0 to 255; false for null.
bool KimIsGrey8(const RGBQUAD* palette);
