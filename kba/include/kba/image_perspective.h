// SPDX-License-Identifier: GPL-3.0-or-later
// A whole picture drawn onto four points of another (a keystone or any perspective warp), for
// the editor's straightening tools.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Draws the whole source into the destination with its top-left, top-right, bottom-right and
// bottom-left corners on corners[0..3] (picture coordinates), through the source's
// transparency and where the optional one-bit clip mask allows. Interpolation codes: 0
// nearest, 1 linear, 2 and 3 cubic, others nearest; 16 added smooths the edges. 1 done (also
// when the corners miss the destination), 0 refused.
KBA_API int IPLWarpPerspectiveQ(HIMAGE source, HIMAGE destination, HIMAGE clip_mask, const POINT* corners,
                                int interpolation);
// A new image in which the quadrangle `corners` (top-left, bottom-left, top-right,
// bottom-right, picture coordinates) has become a rectangle, the rest filled with the colour;
// `crop` cuts it to the largest rectangle of picture. 0 on failure; the image is not changed.
KBA_API HIMAGE IPLCorrectPerspective(HIMAGE image, const POINT* corners, int crop, COLORREF fill_color);
