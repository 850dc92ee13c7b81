// SPDX-License-Identifier: GPL-3.0-or-later
// Contour gradients: nested copies of the shape's own outline shrinking toward the fill's centre,
// the first stop on the outline and the last in the middle. They paint inside the outline by
// construction.
#pragma once

#include "kba/vector/fill/linear_fill.h"

struct tagFMEGAPPLINE_RT;

// The outline's first contour `points` (flattened, `count` points; a point equal to the one
// before it is left out) with its edge, then the bands between each copy and the next smaller
// one, then the innermost copy, over `bounds` (right and bottom the last covered column and row,
// either corner first). `outline` is the shape as the export sink fills it. Nothing for empty
// bounds or a band count below 1; bounds less than 4 units wide or high take the contour alone in
// the first stop's colour.
void ContourFillPieces(const RECT& bounds, const POINT* points, int count, const tagFMEGAPPLINE_RT* outline,
                       float centre_x, float centre_y, int bands, const GradientStopList& stops,
                       IOrvColorTransform* transform, GradientPiecePainter& painter);
