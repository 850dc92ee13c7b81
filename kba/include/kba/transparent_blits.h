// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one picture into another through transparency: a whole source or a rectangle of it
// with an optional alpha image and 1-bit mask composited into a rectangle of a destination,
// and a picture scaled into a rectangle of an image through its own transparency.
//
// The composite first offers the work to the per-pixel kernels of the blit dispatcher; when
// they decline it composites through the IPL layer with the Porter-Duff operators (mode 0 over,
// 1 in, 2 out, 3 atop, 4 xor, 5 plus; the kernels also know the blend modes 12 to 32).
// Rectangles are in top-down picture coordinates with every edge included; reversed edges are
// sorted. The destination rectangle is clipped to the destination. Where the source and the
// rectangle differ in size the smaller width and height are composited from each one's
// bottom-left corner. Results: 1 done or nothing to do (the destination rectangle misses the
// destination), 0 failed with nothing drawn.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// A source of another depth than a 24- or 48-bit destination is converted to it first; alpha
// images of 8 bits are widened for 16-bit samples. Without a source alpha the source is opaque
// and the destination alpha is left alone; with one the destination alpha receives the
// composite's alpha.
KBA_API int IPLTransparentBlt(HIMAGE source, HIMAGE destination, HIMAGE source_alpha, HIMAGE destination_alpha,
                              HIMAGE mask, const RECT& destination_rect, int mode);
// As IPLTransparentBlt, from a rectangle of the source (and of its alpha image), which must lie
// inside the source; clipping the destination rectangle moves the source rectangle's edges alike.
KBA_API int IPLTransparentBlt2(HIMAGE source, HIMAGE destination, HIMAGE source_alpha, HIMAGE destination_alpha,
                               HIMAGE mask, const RECT& destination_rect, const RECT& source_rect, int mode);

// The source scaled into the rectangle of a 24- or 48-bit destination (picture coordinates,
// corners in any order, drawn right - left by bottom - top pixels), clipped to it, leaving out
// the pixels a one-bit mask sets and blending the rest by an optional 8-bit weight image (0
// draws the picture, 255 keeps the destination). Without a mask the picture's own (its colour
// keys, transparency image or the coverage of its turned copy) serves; a picture without one
// is not drawn. With `use_own_transparency` and no weights the picture's attached
// transparency image is the weight image, as stored. A picture with a display rotation is
// drawn as its turned copy; separation values other than 0 and 1 draw one ink plate of it.
// 1 when something was composed, else 0.
KBA_API int KimStretchBltTransparent(HIMAGE destination, RECT rect, HIMAGE source, int use_own_transparency,
                                     HIMAGE weights, HIMAGE mask, int separation, int separation_argument);
// The same into a rectangle of a bitmap given as its header (rows bottom-up, 24 or 48 bits) and
// its pixels, the rectangle in the bitmap's picture coordinates (y from the top). `reserved` is
// not used.
extern "C" KBA_API int KIMStretchBltTransparent(void* reserved, BITMAPINFOHEADER* destination_header,
                                                void* destination_bits, const RECT* rect, HIMAGE source,
                                                int use_own_transparency, HIMAGE weights, HIMAGE mask,
                                                int separation, int separation_argument);
