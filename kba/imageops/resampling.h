// SPDX-License-Identifier: GPL-3.0-or-later
// Resampling of 8-, 24- and 32-bit images into an existing image of the new size: the mean of
// the covered source area when shrinking, linear interpolation when growing.
#pragma once

#include "kba/kim.h"

// Resamples the source into the destination, which has the new size and the source's depth
// (8, 24 or 32 bits per pixel; 8-bit values are resampled as numbers, the palette is not
// looked at). Every interpolation kind and flag gives this good-quality resampling. Nonzero on
// success; 0 for invalid images, other depths, or a destination of another size or depth.
int IPLResize(HIMAGE source, HIMAGE destination, int width, int height, int interpolation, int flags);
// IPLResize for 8-bit images only.
int IPLResizeAlpha(HIMAGE source, HIMAGE destination, int width, int height, int interpolation);
