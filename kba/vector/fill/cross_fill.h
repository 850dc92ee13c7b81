// SPDX-License-Identifier: GPL-3.0-or-later
// Cross gradients: a four-armed star around the fill's centre whose arms run along the two lines
// through the centre parallel to the sides of the smallest rectangle along the fill's angle that
// holds the bounds, their tips on its sides. The first stop lies in the corners, the last along
// the two lines. Angles repeat every quarter turn.
#pragma once

#include "kba/vector/fill/linear_fill.h"

// The central cross, then rings of four chevrons from the inside out, then the four corners, over
// `bounds` (right and bottom the last covered column and row, either corner first). The band
// count is at most the smaller side and at least 2 (the cross and the corners); the centre
// fractions are held within 0.03 and 0.97. Nothing for empty bounds; bounds less than 4 units wide
// or high take one rectangle in the first stop's colour.
void CrossFillPieces(const RECT& bounds, float centre_x, float centre_y, float angle, int bands,
                     const GradientStopList& stops, IOrvColorTransform* transform, GradientPiecePainter& painter);
