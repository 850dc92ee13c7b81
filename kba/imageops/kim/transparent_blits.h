// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one picture into another through transparency, beyond the blits that are exported
// (kba/transparent_blits.h, which also gives the rules of modes, rectangles and results): a
// source over a backdrop into a third picture, and a solid colour composited through a
// shadow's alpha. The source and backdrop rectangles must lie inside their pictures; clipping
// the destination rectangle moves the other rectangles' edges alike.
#pragma once

#include "kba/kim.h"
#include "kba/transparent_blits.h"
#include "platform/win/types.h"

// Source over a backdrop into a destination; all three of one depth.
int IPLTransparentBlt3(HIMAGE source, HIMAGE backdrop, HIMAGE destination, HIMAGE source_alpha, HIMAGE backdrop_alpha,
                       HIMAGE destination_alpha, HIMAGE mask, const RECT& destination_rect, const RECT& source_rect,
                       const RECT& backdrop_rect, int mode);
// The colour (0x00BBGGRR) over the destination through the shadow alpha, with the over operator.
int IPLSoftShadow(DWORD colour, HIMAGE destination, HIMAGE shadow_alpha, HIMAGE destination_alpha, HIMAGE mask,
                  const RECT& destination_rect);
