// SPDX-License-Identifier: GPL-3.0-or-later
// Whether an image carries pixels. Images made to read or write only a file's metadata carry
// none; the savers then rewrite the file's metadata instead of encoding pixels.
#pragma once

#include "kba/kim.h"

// 1 when the image has a DIB section or pixel memory; 0 for a metadata-only image and for an
// invalid handle.
int KimHasImageBits(HIMAGE image);

// True when a valid image has neither a DIB section nor pixel memory; an invalid handle sets
// the last error kKbaFailed and answers false.
bool KimImageHasNoPixels(HIMAGE image);
