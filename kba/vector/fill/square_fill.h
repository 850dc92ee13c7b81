// SPDX-License-Identifier: GPL-3.0-or-later
// Square gradients: nested frames of the smallest rectangle along the fill's angle that holds the
// bounds, shrinking toward the fill's centre, the first stop outside and the last in the middle.
// Angles repeat every quarter turn.
#pragma once

#include "kba/vector/fill/linear_fill.h"

// N - 1 frames of four quadrilaterals from the outside in, then the centre quadrilateral, over
// `bounds` (right and bottom the last covered column and row, either corner first). Nothing for
// empty bounds or a band count below 1; bounds less than 4 units wide or high take one rectangle
// in the first stop's colour.
void SquareFillPieces(const RECT& bounds, float centre_x, float centre_y, float angle, int bands,
                      const GradientStopList& stops, IOrvColorTransform* transform, GradientPiecePainter& painter);

// What the square and the cross gradients do first: the angle brought to a quarter turn or less,
// `frame` the bounds in order with right and bottom one past the last covered column and row.
// False when nothing more is to be painted: empty bounds, or bounds less than 4 units wide or
// high, which take one rectangle in the first stop's colour.
bool SquareFrame(const RECT& bounds, float& angle, RECT& frame, const GradientStopList& stops,
                 IOrvColorTransform* transform, GradientPiecePainter& painter);
