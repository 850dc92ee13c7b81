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
