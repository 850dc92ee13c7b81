// SPDX-License-Identifier: GPL-3.0-or-later
// Linear gradients: overlapping bands of one colour each across the bounds, along the fill's
// angle. On screen, with the angle counter-clockwise from the positive x axis, the first stop
// lies opposite the direction of the angle and the last stop where it points: 0 runs left to
// right, 90 degrees bottom to top. The angle counts in whole degrees.
#pragma once

#include "kba/vector/fill/gradient_stops.h"
#include "kba/vector/fill/piece_painters.h"

// The bands over `bounds` (right and bottom the last covered column and row), grown by one unit on
// every side. Every band is two steps long and the next band paints over its second half; band i
// of N takes the colour at i / (N - 1) and the last the colour at 1. No bands for a count below 1.
void LinearFillPieces(const RECT& bounds, float angle, int bands, const GradientStopList& stops,
                      IOrvColorTransform* transform, GradientPiecePainter& painter);
