// SPDX-License-Identifier: GPL-3.0-or-later
// The tiled engine's geometry for the editor's tools: projections on lines, intersections,
// angles, rotations and quadrilateral tests, in integer and double variants.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/tie_double_geometry.h"
#include "platform/win/types.h"

KBA_API uint64_t GetPointDistanceSqr(const POINT& a, const POINT& b);
// The point of the line (with `segment`, of the segment) nearest to p; `factor` gets its
// position along p1..p2 (the integer form writes nothing when p1 equals p2).
KBA_API POINT GetNearestPointOnLine(const POINT& p1, const POINT& p2, const POINT& p, int segment, double* factor);
KBA_API STIEDoublePoint GetNearestPointOnLine(const STIEDoublePoint& p1, const STIEDoublePoint& p2,
                                              const STIEDoublePoint& p, int segment, double* factor);
KBA_API double GetFactorOfNearestPointOnLine(const STIEDoublePoint& p1, const STIEDoublePoint& p2,
                                             const STIEDoublePoint& p, int segment);
KBA_API STIEDoublePoint GetPointOnLineFromFactor(const STIEDoublePoint& p1, const STIEDoublePoint& p2,
                                                 const double& t);
// 1 with the crossing of the two infinite lines, 0 (out unchanged) for parallel lines.
KBA_API int GetIntersectionPointOfTwoLines(const STIEDoublePoint& a1, const STIEDoublePoint& a2,
                                           const STIEDoublePoint& b1, const STIEDoublePoint& b2,
                                           STIEDoublePoint& out);
KBA_API int IsConvex(const POINT q[4]);
KBA_API int IsConvex(const STIEDoublePoint q[4]);
// The signed angle from (p1 − vertex) to (p2 − vertex), radians in −π..π.
KBA_API double GetAngle(const STIEDoublePoint& p1, const STIEDoublePoint& p2, const STIEDoublePoint& vertex);
KBA_API STIEDoublePoint GetRotatedPoint(const STIEDoublePoint& centre, const STIEDoublePoint& p,
                                        const double& angle);
// Even-odd rule over the closed quadrilateral.
KBA_API int IsPointInside(const POINT q[4], const POINT& p);
KBA_API int IsPointInside(const STIEDoublePoint q[4], const STIEDoublePoint& p);
KBA_API int IsPointInside(const double q[4][2], const double& x, const double& y);
