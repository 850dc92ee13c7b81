// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and texts composited over a batch picture: placed by an anchor and an offset,
// through their transparency and an opacity image, turned by quarter turns, fitted into the
// picture, embossed, and blended by the modes of the transparent blits.
//
// Anchors (W x H the picture, w x h the overlay after turning and fitting; halves truncated):
// 1 top left, 2 and 9 top centre, 3 top right, 4 bottom left, 5 and 10 bottom centre,
// 6 bottom right, 7 and 11 middle left, 8 and 12 middle right, any other the centre; x and y
// are added. Rotation: 1 a quarter turn clockwise, 2 a half turn, 3 three quarters. Blend
// modes 1 to 21 are the blits' modes 12 to 32, others plain over. Emboss directions 1 to 8
// light the relief from eight sides (others all round); flat areas become transparent.
#pragma once

#include <cstdint>

#include "kba/imageops/kim/text_image.h"
#include "kba/kim.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_overlay_steps.h"

// 0, -1 (a failed conversion, turn or blit), -2 (no private copy for the emboss) or -3 (a
// null picture or overlay, an overlay alpha that is not 8 bits of the overlay's size, a
// picture that is not 24 or 48 bits); also stored as the thread's error code. The picture
// (and its alpha, when given) changes in place.
int KimAddOverlayCore(HIMAGE base, HIMAGE base_alpha, HIMAGE overlay, int use_transparency, HIMAGE overlay_alpha,
                      int x, int y, uint32_t anchor, uint32_t rotation, int fit, int emboss, uint32_t direction,
                      uint32_t blend_mode);
