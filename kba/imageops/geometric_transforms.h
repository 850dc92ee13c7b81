// SPDX-License-Identifier: GPL-3.0-or-later
// Cropping and flipping of pictures: a new picture of a rectangle's pixels, and flips in place.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// A new picture of the rectangle's pixels (picture coordinates, y downwards, both edges
// included). The rectangle is put in order and each coordinate cut to the picture, in place;
// `transfer` copies the picture's extended data to the result. 0 for an invalid picture.
HIMAGE KIMCropImage(HIMAGE image, RECT& rect, int transfer);
// Flips in place: flag 2 reverses the row order, flag 1 mirrors the columns, 3 both (a half
// turn). 1 done, 0 for an invalid picture.
int KIMFlipImage(HIMAGE image, int flags);
