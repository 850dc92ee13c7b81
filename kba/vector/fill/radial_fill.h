// SPDX-License-Identifier: GPL-3.0-or-later
// Radial gradients: rings around the fill's centre, from the farthest corner of the bounds (plus
// five units) inwards, the first stop outside and the last at the centre. No ring is thinner than
// two units.
#pragma once

#include "kba/vector/fill/linear_fill.h"

// How the rings are painted: as bands between two 121-point rings, each pixel once, or as discs
// of the ellipse outline, each over the larger ones (for devices other than the plain one and
// wherever a piece must be a closed outline of its own).
enum class RadialPieces { kRings, kDiscs };

// The rings over `bounds` (right and bottom the last covered column and row) around the centre
// at fractions of the bounds' width and height.
void RadialFillPieces(const RECT& bounds, float centre_x, float centre_y, int bands, RadialPieces pieces,
                      const GradientStopList& stops, IOrvColorTransform* transform, GradientPiecePainter& painter);
