// SPDX-License-Identifier: GPL-3.0-or-later
// Measures along the first contour of a poly-polyline, flattened: its length, points placed at
// equal or given distances with the direction of the piece each lies on, and float polygon sets
// rounded to integer ones.
#pragma once

#include <cstdint>

#include "kba/vector/geometry/flattening.h"

// The rounded length of the first contour; 0 without one.
int32_t FirstContourLength(const tagMEGAPPLINE_RT* mppl);
// `count` points at equal distances along the float form's first contour, the last at its end
// (fewer than 2 give its first point); each angle, when asked, is atan2(dx, dy) − π/2 of its
// piece. The points written.
int DistributeOnPath(const tagFMEGAPPLINE_RT* mppl, int count, POINT* points, float* angles);
// One point at each distance along the first contour (held to its ends), pieces without length
// skipped. The points written.
int PointsAtDistancesOnPath(const tagMEGAPPLINE_RT* mppl, const double* distances, int count, POINT* points,
                            float* angles);
// Each float point rounded, a point equal to the one kept before it dropped; a contour keeps at
// least its first point, and an empty one stays empty. Into the caller's record, freed with
// FreeMSPPOLY.
void FPPolyToMSPPoly(MSPPOLY& out, const FPPOLY& in);
