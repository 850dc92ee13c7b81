// SPDX-License-Identifier: GPL-3.0-or-later
// Right-angle geometry of pictures: flips in place, the eight transform codes (flips and
// quarter turns) with their combinations and their mapping to and from the orientation values
// 1 to 8, and the crop that removes the empty corners of a turned picture; crops to a
// rectangle are exported (kba/image_crop.h).
// Rectangles are in picture coordinates (y downwards) and include all four edges.
//
// Transform codes: 0 none, 1 flip top to bottom, 2 mirror left to right, 3 quarter turn
// clockwise, 4 half turn, 5 quarter turn anticlockwise, 6 quarter turn clockwise then mirror
// (transpose), 7 quarter turn clockwise then flip (transverse).
#pragma once

#include "kba/image_crop.h"
#include "kba/image_rotation.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// The code that the orientation value 2 to 8 names (0 for other values), and back (1 for
// codes outside 1 to 7); 5 and 7 map to 7 and 6 in both directions.
int KimGetTransformFromOrientation(int orientation);
int KimGetOrientationFromTransform(int code);
// KimGetCombinedOperation: kba/image_rotation.h.
// The code that shows a picture stored under the orientation value upright (0 for 1, none or
// another value), and the orientation whose upright code is the code (1 for others). Unlike
// KimGetTransformFromOrientation, 5 and 7 are turned by the transpose and the transverse.
int KimUprightTransform(int orientation);
int KimOrientationOfUpright(int code);
// The single code that has the effect of `first` followed by `second` (codes 0 to 7), or -1.
int KimComposeTransforms(int first, int second);
// KimTransformHIMAGE: kba/image_rotation.h.
// Sets the picture's EXIF orientation and XMP tiff:Orientation to 1 where present.
void KimMarkUpright(HIMAGE image);
// The quarter turns of the stored orientation: kba/image_rotation.h.

// KimGetAutoCropRectForRotated: kba/image_crop.h.
