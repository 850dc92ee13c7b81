// SPDX-License-Identifier: GPL-3.0-or-later
// Turning images upright by their orientation value.
#pragma once

#include "kba/kim.h"

// A new image turned upright by the image's orientation metadata item (EXIF or XMP, 2 to 8),
// with the image's extended data and its orientation set to 1. 0 when nothing has to be
// done (orientation 1, none or another value), the image cannot be read or turned. The
// caller keeps the image it passed.
HIMAGE KimAutoRotateImage(HIMAGE image);
