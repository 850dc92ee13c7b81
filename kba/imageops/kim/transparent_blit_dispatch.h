// SPDX-License-Identifier: GPL-3.0-or-later
// The fast path of the transparent blits: a source picture with its alpha (and an optional
// 1-bit mask) composited with a backdrop into a destination by the per-pixel kernels, or the
// call declined so that the caller composites by its own path.
//
// Pictures are 24- or 48-bit; alpha images 8 or 16 bits per pixel, of their picture's size.
// Rectangles are in top-down picture coordinates with every edge included; either pair of
// edges may come reversed. Modes: 0 over, 5 plus, 12 to 32 the blend modes.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// 1 when the kernels composited the area (or the destination rectangle lies wholly outside the
// destination: nothing to do); 0 when declined, with no pixel written. The source and backdrop
// rectangles must lie inside their pictures (the backdrop's may instead equal the destination
// rectangle); the destination rectangle is clipped, moving the others alike. Areas wider and
// higher than 256 pixels without mask, backdrop alpha or destination alpha run on all cores.
int KimTransparentBltFast(HIMAGE source, HIMAGE backdrop, HIMAGE destination, HIMAGE source_alpha,
                          HIMAGE backdrop_alpha, HIMAGE destination_alpha, HIMAGE mask, const RECT& destination_rect,
                          const RECT& source_rect, const RECT& backdrop_rect, int mode);
// The two-picture form: the destination is its own backdrop. 0 without source or destination.
int KimTransparentBlt2Fast(HIMAGE source, HIMAGE destination, HIMAGE source_alpha, HIMAGE destination_alpha,
                           HIMAGE mask, const RECT& destination_rect, const RECT& source_rect, int mode);
