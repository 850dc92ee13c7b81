// SPDX-License-Identifier: GPL-3.0-or-later
// Turning images upright by the orientation value of their EXIF block.
#pragma once

#include "kba/kim.h"

// A new image turned upright by the image's orientation value (EXIF tag 0x112: 2 to 8 mirror
// and turn; 1, none or another value turn nothing), with the palette and the extended data of
// the image, whose orientation value in the copy is 1. 0 when nothing was turned: no
// orientation to apply, a depth that is not a multiple of 8 bits, or no memory. The caller
// keeps the image it passed.
HIMAGE KimAutoRotateImage(HIMAGE image);
