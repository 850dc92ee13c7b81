// SPDX-License-Identifier: GPL-3.0-or-later
// Two 24-bit images laid over each other: the second at an offset from the first (y downward),
// mixed in by a percentage, on a canvas that holds both.
#pragma once

#include "kba/kim.h"

// Called with the caller's value and -1 each time a pass reaches another tenth of its rows.
using PairProgressCallback = void (*)(void* user, int code);

// A new black 24-bit canvas of the union of both rectangles (a negative offset moves the first
// image instead): the first image's pixels at (100 - p) percent, then the second's rectangle
// mixed as (100 - p) percent of the canvas plus p percent of the second. 0 when the canvas
// cannot be made. Neither input changes.
HIMAGE BlendImagePair(HIMAGE first, HIMAGE second, int offsetX, int offsetY, int percent,
                      PairProgressCallback progress, void* user);
