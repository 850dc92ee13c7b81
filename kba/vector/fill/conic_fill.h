// SPDX-License-Identifier: GPL-3.0-or-later
// Conic gradients: wedges around the fill's centre. The last stop lies on the direction the angle
// points to (counter-clockwise on screen), the first stop opposite it, and the colours run down
// both sides alike.
#pragma once

#include "kba/vector/fill/linear_fill.h"

// 2N - 2 triangles over `bounds` grown by one unit on every side, N the band count, at most half
// the larger side and at least 3 (fewer cannot close the fan); nothing for grown bounds less than
// 4 units wide or high. Each wedge reaches ten degrees into the one before it.
void ConicFillPieces(const RECT& bounds, float centre_x, float centre_y, float angle, int bands,
                     const GradientStopList& stops, IOrvColorTransform* transform, GradientPiecePainter& painter);
