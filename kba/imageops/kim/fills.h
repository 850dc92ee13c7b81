// SPDX-License-Identifier: GPL-3.0-or-later
// Rectangular fills of images, the flood fill that turns a seed and a colour tolerance into a
// one-bit mask, the choice among an image's masks and the content rectangle of a mask; the
// whole-image and chessboard fills are exported (kba/kim_fills.h). Colours are COLORREF values
// (red in the low byte); rows and rectangles count from the top of the picture.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_fills.h"
#include "kba/kim_transparency.h"
#include "platform/win/types.h"

// The columns x0..x1 of the rows y0..y1 (inclusive, cut to the image) of an 8- or 24-bit image.
int KIMFillImageByRGBColor2(HIMAGE image, COLORREF color, int x0, int y0, int x1, int y1);

// A new 1-bit mask of the image's size whose set bits are the pixels reached 4-connected from
// the seed through pixels within the tolerance of the key colour (1, 4, 8 and 24 bits); null
// for other depths, a seed outside the image or outside the tolerance, or no memory.
HIMAGE KIMFloodFillMask(HIMAGE image, const tagKimTransparentKey* key);
// The smallest rectangle (edges included) holding every pixel of a 1-, 4- or 8-bit image
// that differs from the background value: 0; all background: bottom -1 and 1. Other depths:
// the whole image and 0. Only row padding is written.
int KIMGetOptimalRect(RECT* rect, HIMAGE image, unsigned background);
// The first of the three masks that is not null, with one more reference, or 0.
HIMAGE KIMCreateMaskCombine(HIMAGE first, HIMAGE second, HIMAGE third);

