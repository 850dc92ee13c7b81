// SPDX-License-Identifier: GPL-3.0-or-later
// True-colour copies of images of any depth: 24 bits per pixel, blue, green, red.
#pragma once

#include "kba/image_scaling.h"
#include "kba/kim.h"

// A new 24-bit image of the image's size and pixels, with its extended data; 0 for a null
// image or no memory. A grey image carrying a profile is converted through colour management
// when that is on and `profile` is 0 or more; grey-ramp 8-bit and 48-bit images take fast
// paths; every other depth goes through the quantizer's fixed conversions (a 32-bit image,
// which they cannot describe, keeps the new image's pixels). `profile` selects the
// colour-managed target (0 sRGB, 1 working space, 2 monitor, 3 printer; below 0 none).
// (Declared in kba/image_scaling.h.)
// The same into an existing 24-bit destination of the source's size: 1, or 0 for another
// destination.
int KimMakeTrueColor(HIMAGE source, HIMAGE destination, int profile);
// A new 48-bit copy of a 24-bit picture, each byte spread over 16 bits (x 257); 0 for other
// depths or no memory.
HIMAGE KimWidenTo48(HIMAGE picture);
