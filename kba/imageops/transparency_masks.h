// SPDX-License-Identifier: GPL-3.0-or-later
// Masks of transparent images: the 1-bit mask of an image's colour keys and the combined mask
// that callers inspect or draw with.
#pragma once

#include "kba/export.h"
#include "kba/imageops/kim/fills.h"
#include "kba/imageops/transparency.h"
#include "kba/kim.h"

// A new 1-bit image of the image's size whose bit is 1 for each pixel that one of the keys
// selects, the keys adding up: kind 0 a colour within the tolerance (at 1 to 8 bits that of
// the pixel's palette entry), kind 1 a pixel value or palette index (never at more than 8
// bits), kind 2 the region connected to the seed; other kinds select nothing. Pixels of 16,
// 32 and 48 bits are compared by the high byte of each channel. 0 for no keys, an invalid
// image, another depth or no memory.
HIMAGE KIMCreateMaskImageFrom(HIMAGE image, const tagKimTransparentKey* keys, int count);
