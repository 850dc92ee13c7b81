// SPDX-License-Identifier: GPL-3.0-or-later
// Catmull-Rom splines and polylines through integer points: flattening and hit testing, for
// the editors that let the user shape a curve by its points.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// Writes the Catmull-Rom curve through the points (each end point standing in as its own
// outer neighbour) as a polyline into out: the first point, then for each segment its start
// point and the points at parameters k / (steps − 1), k = 1 … steps − 1, rounded, leaving out
// a point equal to the one written before it. With `monotone` only computed points strictly
// between the segment's end x values are written, and the segment's end point is added when
// the last computed point was left out. out has room for count × steps points; answers the
// number written.
extern "C" KBA_API int RenderCRSpline(const POINT* points, int count, POINT* out, int steps, BOOL monotone);
// Samples each segment of the spline at parameter steps of 0.02: TRUE with the first sample
// within the tolerance (in nearest) and its segment index; FALSE for fewer than two points.
extern "C" KBA_API BOOL IsOnCRSpline(const POINT* points, int count, POINT test, double tolerance, POINT* nearest,
                                     int* segment);
// TRUE with the segment index when the test point lies inside a segment's bounding box widened
// by the tolerance and closer than the tolerance to its line; nearest (when given) receives
// the closest point of that segment.
extern "C" KBA_API BOOL IsOnPolyLine(const POINT* points, int count, POINT test, double tolerance, POINT* nearest,
                                     int* segment);
