// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a picture scaled into a rectangle of a 24- or 48-bit bitmap, clipped to it, leaving
// out the pixels a one-bit mask sets and blending the rest by an optional 8-bit weight image
// (0 draws the picture, 255 keeps the bitmap). A picture with a display rotation is drawn as
// its turned copy; separation values other than 0 and 1 draw one ink plate of it.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// The bitmap is a header (rows bottom-up, 24 or 48 bits) and its pixels; the rectangle is in
// its picture coordinates (y from the top), corners in any order, drawn right - left by
// bottom - top pixels. Without a mask the picture's own (its colour keys, transparency image
// or the coverage of its turned copy) serves; a picture without one is not drawn. With
// `use_own_transparency` and no weights the picture's attached transparency image is the
// weight image, as stored. 1 when something was composed, else 0.
int KIMStretchBltTransparent(void* reserved, BITMAPINFOHEADER* destination_header, void* destination_bits,
                             const RECT* rect, HIMAGE source, int use_own_transparency, HIMAGE weights, HIMAGE mask,
                             int separation, int separation_argument);
// The same into an image.
KBA_API int KimStretchBltTransparent(HIMAGE destination, RECT rect, HIMAGE source, int use_own_transparency,
                                     HIMAGE weights, HIMAGE mask, int separation, int separation_argument);
