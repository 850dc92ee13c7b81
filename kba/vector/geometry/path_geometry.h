// SPDX-License-Identifier: GPL-3.0-or-later
// Measures along the first contour of a poly-polyline, flattened: its length, points placed at
// equal or given distances with the direction of the piece each lies on, and float polygon sets
// rounded to integer ones.
#pragma once

#include <cstdint>

#include "kba/vector/geometry/flattening.h"

struct tagPenStylePack;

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
// Whether the first contour, seen from the fill's centre (the fill data's two fractions of
// `bounds`), turns one way all round: edges whose turn is below 20 in size are passed over, and
// a run of more than 3 edges turning against the first significant one answers 0. 0 for null.
int IsStarShapedFromCentre(const MSPPOLY* flat, const void* fill_data, const RECT* bounds);
// Cuts each open contour back at its ends by the pen's arrows, the start arrow's size times
// `scale` from its first point and the end arrow's from its last, where that arrow is set: the
// contour becomes the start cut, the points strictly between the cuts and the end cut. A
// contour no longer than both cuts together is emptied. Contour i is line i of `outline`,
// whose closed flag keeps it whole.
void TrimEndsForArrows(FPPOLY& flat, const tagFMEGAPPLINE_RT* outline, const tagPenStylePack* pen, float scale);
