// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a picture of a given size into a rectangle.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// Fits a picture of width x height into the rectangle (right and bottom inclusive), centred.
// A picture of the rectangle's size leaves it alone (0). With `always`, or when the picture
// is wider or taller than the rectangle, the rectangle is narrowed to the picture's aspect
// ratio (1); otherwise it becomes a rectangle of exactly the picture's size (0). A picture
// without size leaves the rectangle alone (0).
extern "C" KBA_API int KimCalcStretchRect(RECT* rect, int width, int height, int always);
