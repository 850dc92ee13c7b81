// SPDX-License-Identifier: GPL-3.0-or-later
// Solid, indexed, rectangular and chessboard fills of images, the flood fill that turns a
// seed and a colour tolerance into a one-bit mask, the choice among an image's masks and the
// content rectangle of a mask. Colours are COLORREF values (red in the low byte); rows and
// rectangles count from the top of the picture.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_transparency.h"
#include "platform/win/types.h"

// 1 when filled: 24, 48 and 16 bits (grey 0.3 R + 0.59 G + 0.11 B), and palette depths by
// the nearest entry (the grey value for grey-ramp images); 0 for 32 bits and null images.
KBA_API int KIMFillImageByRGBColor(HIMAGE image, COLORREF color);
// Every pixel (padding included) of a 1- to 8-bit image set to the index; 0 for other depths.
KBA_API int KIMFillImageByIndexColor(HIMAGE image, int index);
// The columns x0..x1 of the rows y0..y1 (inclusive, cut to the image) of an 8- or 24-bit image.
int KIMFillImageByRGBColor2(HIMAGE image, COLORREF color, int x0, int y0, int x1, int y1);
// A two-colour chessboard into a 24-bit image: pixel (x, y) gets color1 when
// (x + offsetX) / cellWidth + (y + offsetY) / cellHeight is even; cellHeight 0 paints solid.
KBA_API int KIMFillImageByChessBoard(HIMAGE image, int cellWidth, int cellHeight, int offsetX, int offsetY,
                                     COLORREF color1, COLORREF color2);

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

