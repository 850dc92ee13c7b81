// SPDX-License-Identifier: GPL-3.0-or-later
// The magic wand: marks in a mask the pixels whose colour is close to the colour under a point,
// either all of them or only those connected to the point, and can soften the mask's border.
// Colours are COLORREF words; the image's attached transparency image takes part in every
// comparison. Points and rectangles are in picture coordinates (y downwards).
#pragma once

#include "kba/export.h"
#include "kba/kim.h"

enum wandCompareMethod { wandCompareRGB = 0, wandCompareLuminance = 1, wandCompareHSV = 2 };

// Writes `maskValue` into the mask (8 bits: its low byte; 1 bit: a set bit when non-zero) at
// every pixel within `tolerance` of the colour at `point`, by `method`; only the pixels joined
// to the point (4-connected) when `contiguous`; then softens the border when `antiAlias`. 1
// done; 0 refused: no image or mask, a mask of another size, a point outside the image, an
// image of 32 or 64 bits per pixel or an unknown method.
extern "C" KBA_API int KimMagicWand(HIMAGE image, HIMAGE mask, DWORD maskValue, POINT point, int tolerance,
                                    int contiguous, int antiAlias, wandCompareMethod method);
// The contiguous selection from `point` against `referenceColour` (bits 24-31: the reference
// transparency). The caller gives a point inside the image and a mask of the image's size.
extern "C" KBA_API void KimSeed(HIMAGE image, HIMAGE mask, POINT point, DWORD referenceColour, DWORD maskValue,
                                int tolerance, wandCompareMethod method);
// Softens the border of an 8-bit mask of the image's size in place: unselected pixels next to
// selected (255) ones get up to 64 per such neighbour, less the further their colour is off.
extern "C" KBA_API void KimAntiAliasMagicWand(HIMAGE image, HIMAGE mask, DWORD referenceColour, int tolerance);
// A half-size copy of an 8-bit source (2x2 means, truncated) into the rectangle (every edge
// included, cut to the destination) of an 8-bit destination; nothing when the source is too small.
extern "C" KBA_API void KimDownsizeToRect(HIMAGE source, HIMAGE destination, RECT rect);
// 1 when each of red, green and blue of colour2 lies within tolerance of colour1's, else 0.
extern "C" KBA_API int KimTestColor(DWORD colour1, DWORD colour2, int tolerance);
