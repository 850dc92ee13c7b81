// SPDX-License-Identifier: GPL-3.0-or-later
// Cropping a picture to a rectangle in picture coordinates (y downwards) that includes all
// four edges.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// A new picture of the rectangle's pixels. The rectangle is put in order and each coordinate
// cut to the picture, in place; `transfer` copies the picture's format settings, metadata,
// special data and colour profile to the result. 0 for an invalid picture or no memory.
KBA_API HIMAGE KIMCropImage(HIMAGE image, RECT& rect, int transfer);
// KIMCropImage of a copy of the rectangle, always transferring; with `transparency` the crop
// also gets the colour keys and the attached mask cropped alike.
KBA_API HIMAGE KIMCropImageEx(HIMAGE image, const RECT* rect, int transparency);

// Flips in place: flag 1 mirrors the columns, flag 2 reverses the rows, 3 both (a half turn);
// the key mask, the attached mask and the kept turned copy are flipped alike, and a change of
// pixels resets the checksum. 1 done, 0 for an invalid picture.
KBA_API int KIMFlipImage(HIMAGE image, int flags);
// A picture of width x height turned by `angle` (KIMRotateImageEx) cropped to the largest
// upright rectangle that the turned picture covers, with its colour keys and attached mask; 0 on
// failure.
KBA_API HIMAGE KimAutoCropRotatedImage(HIMAGE rotated, double angle, int width, int height);
// The largest upright rectangle inside a picture of width x height turned by `angle` degrees,
// in the coordinates of the turned picture's bounding box.
KBA_API RECT KimGetAutoCropRectForRotated(double angle, int width, int height);
