// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the colour operations on files that the codecs share.
#pragma once

#include "kba/kim.h"

// Removes PrintImage Matching data from the image's EXIF data and JPEG special data; 0 for no image.
int KimICMRemovePIMData(HIMAGE image);
// Copy count pixels of 3 bytes (or 3 16-bit channels) exchanging the first and the third;
// source and destination may be the same row.
void KimSwapRedBlue(const BYTE* source, BYTE* destination, unsigned count);
void KimSwapRedBlue48(const BYTE* source, BYTE* destination, unsigned count);
