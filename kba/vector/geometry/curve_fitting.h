// SPDX-License-Identifier: GPL-3.0-or-later
// Freehand tracks fitted with straight and cubic segments (least squares with fixed end
// tangents, Newton-Raphson reparameterisation, splitting at the worst point), and the nearest
// point of a cubic Bezier to a point (the roots of a fifth-degree Bezier polynomial).
#pragma once

#include "kba/vector/geometry/poly_polyline.h"

struct tagDPOINT {
  double x, y;
};

// Fits `count` (at least 2) points within the tolerance, given as a squared distance, into
// `out` (empty on entry; its flags field holds the capacity of its arrays while fitting, then
// 0): kinds 1 before a straight segment, 2, 3, 4 for a cubic, 100 last; coordinates rounded half
// away from zero. The arrays are the caller's, freed with delete[]. Answers `out`.
tagMEGAPLINE_RT* FitBezierCurve(tagMEGAPLINE_RT* out, const tagDPOINT* points, int count, double tolerance);

// The query point P then the control points V0 to V3.
struct tagNEARESTQUERY {
  tagDPOINT p, v[4];
};
// The parameter in [0, 1] of the curve's point nearest to P.
double NearestPointOnBezier(const tagNEARESTQUERY* query);
