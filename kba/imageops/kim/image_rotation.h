// SPDX-License-Identifier: GPL-3.0-or-later
// Turning images: by whole degrees (right angles move pixels exactly, other angles turn by
// steps of 1.40625 degrees onto a larger canvas), by any angle through the perspective warp,
// and the display rotation an image keeps with its turned copy and masks.
//
// A positive angle turns the picture clockwise as it is displayed. Images returned are new and
// belong to the caller, except the copies a function says it keeps inside another image.
#pragma once

#include "kba/image_rotation.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// The stored display angle (-359..359), 0 for none or an invalid image.
int KIMGetImageRotateAngle(HIMAGE image);
// With a stored angle: the coverage mask of the kept turned copy (null until it is made).
// Otherwise the image's transparency image, made when missing as the image turned by `angle`.
// The caller does not free the answer.
HIMAGE KIMGetImageRotateImageMask(HIMAGE image, int angle);
