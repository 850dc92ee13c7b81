// SPDX-License-Identifier: GPL-3.0-or-later
// The difference of two images by their colour distributions, as the similarity search of
// the folder filter uses it.
#pragma once

#include "kba/export.h"
#include <cstdint>

#include "kba/kim.h"

// 0 (alike) to 1: 1 when either image is not 24 bits per pixel or either side of the common
// size is under 2 pixels. Both images are stretched to the smaller width and height (each at
// most 256); for each quadrant the joint colour histograms of 32 levels a channel give (sum of
// absolute bin differences / sum of all bins) squared, and the result is the mean of the four.
extern "C" KBA_API float CompareImages(HIMAGE first, HIMAGE second);

// The rectangle (picture rows, every edge included) of the pixels in which two images of equal
// size and depth (1, 8 with agreeing palettes, 16, 24 or 48 bits) differ, into `diff`: all -1
// when none differ, (0, 0, 1, 1) or smaller when only their ICC profiles differ. 1 compared (or
// profiles differ), 0 for null images (rectangle untouched), other geometry or depth, or
// 8-bit palettes that differ.
extern "C" KBA_API int16_t KIMCompareImagesSpecial(HIMAGE first, HIMAGE second, RECT* diff);
