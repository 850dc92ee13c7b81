// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between two planar header views of a chosen depth: the fixed conversions for most
// pairs of source class and depth, and for indexed, grey and colour sources at 4 or 8 bits the
// colour quantizer, which builds a palette of up to N colours from the image's own colours
// (around fixed entries given in the destination's palette and a transparent entry) and maps
// every pixel to it, with or without dithering.
//
// Before the call the caller sets the destination's entries in use to 0, or to the number of
// fixed entries it copied into the destination palette; afterwards it sets the write-back flag
// and deletes both views, which stores the palette into the destination image.
#pragma once

#include <cstdint>

#include "kba/kim_depth.h"
#include "kba/kim_planar.h"

// Progress goes to a `KimConvertProgressCallback` (step of total); it cannot stop the work.

// Methods: 2 Floyd-Steinberg, 3 Burkes, 5 ordered (8 x 8), any other none; one-bit targets also
// 4 random and 6 to 8 other ordered matrices. Flags: bit 0 builds the palette only, bit 1 reads
// a 16-bit single-channel source as 5-5-5 colour for depth 24. Depths 1, 4, 8, 15, 16, 24, 35
// (8-bit grey with the grey ramp) and 48. 1 on success, 0 on failure (the destination may be
// partly written).
int KimQuantize(tagKimImageHeader* source, tagKimImageHeader* destination, unsigned depth, unsigned colours,
                unsigned char method, unsigned char flags, KimConvertProgressCallback progress, uint64_t user_data);
// The quantizer itself: a palette of `size` entries, the first `fixed` given.
int KimQuantizeToPalette(tagKimImageHeader* source, tagKimImageHeader* destination, int size, int fixed,
                         unsigned char method, unsigned char flags, KimConvertProgressCallback progress,
                         uint64_t user_data);
