// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one picture into another through transparency: a source with an optional alpha image
// and 1-bit mask composited into a rectangle of a destination (or over a backdrop into a third
// picture), and a solid colour composited through a shadow's alpha.
//
// Each blit first offers the work to the per-pixel kernels of the blit dispatcher; when they
// decline it composites through the IPL layer with the Porter-Duff operators (mode 0 over,
// 1 in, 2 out, 3 atop, 4 xor, 5 plus; the kernels also know the blend modes 12 to 32).
// Rectangles are in top-down picture coordinates with every edge included; reversed edges are
// sorted. The destination rectangle is clipped to the destination, moving the other
// rectangles' edges alike; the source (and backdrop) rectangle must lie inside its picture.
// Where the rectangles differ in size the smaller width and height are composited from each
// rectangle's bottom-left corner. Results: 1 done or nothing to do (the destination rectangle
// misses the destination), 0 failed with nothing drawn.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// A source of another depth than a 24- or 48-bit destination is converted to it first; alpha
// images of 8 bits are widened for 16-bit samples. Without a source alpha the source is opaque
// and the destination alpha is left alone; with one the destination alpha receives the
// composite's alpha.
int IPLTransparentBlt2(HIMAGE source, HIMAGE destination, HIMAGE source_alpha, HIMAGE destination_alpha, HIMAGE mask,
                       const RECT& destination_rect, const RECT& source_rect, int mode);
// The whole source.
KBA_API int IPLTransparentBlt(HIMAGE source, HIMAGE destination, HIMAGE source_alpha, HIMAGE destination_alpha,
                              HIMAGE mask, const RECT& destination_rect, int mode);
// Source over a backdrop into a destination; all three of one depth.
int IPLTransparentBlt3(HIMAGE source, HIMAGE backdrop, HIMAGE destination, HIMAGE source_alpha, HIMAGE backdrop_alpha,
                       HIMAGE destination_alpha, HIMAGE mask, const RECT& destination_rect, const RECT& source_rect,
                       const RECT& backdrop_rect, int mode);
// The colour (0x00BBGGRR) over the destination through the shadow alpha, with the over operator.
int IPLSoftShadow(DWORD colour, HIMAGE destination, HIMAGE shadow_alpha, HIMAGE destination_alpha, HIMAGE mask,
                  const RECT& destination_rect);
