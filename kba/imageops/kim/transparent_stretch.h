// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a picture scaled into a rectangle of a 24- or 48-bit bitmap given as a header and
// pixels; the same into an image is exported (kba/transparent_blits.h, where the masks,
// weights and separations are described).
#pragma once

#include "kba/kim.h"
#include "kba/transparent_blits.h"
#include "platform/win/types.h"

// The bitmap is a header (rows bottom-up, 24 or 48 bits) and its pixels; the rectangle is in
// its picture coordinates (y from the top), corners in any order, drawn right - left by
// bottom - top pixels; the rest as KimStretchBltTransparent.
int KIMStretchBltTransparent(void* reserved, BITMAPINFOHEADER* destination_header, void* destination_bits,
                             const RECT* rect, HIMAGE source, int use_own_transparency, HIMAGE weights, HIMAGE mask,
                             int separation, int separation_argument);
