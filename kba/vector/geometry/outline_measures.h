// SPDX-License-Identifier: GPL-3.0-or-later
// What the objects, the selection and the renderer ask of an outline: its bounds with and without
// its pen, its centre, its length and points along it, and whether a point lies on it or inside
// it. A rectangle that is grown point by point and whose four fields are all 0 counts as empty:
// the first point then replaces it.
#pragma once

#include <cstdint>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/flattening.h"

struct tagPenStylePack;
class OutlineRenderer;

// The box of every point (right and bottom the largest coordinates). With grow 0 it starts at
// the first point of the first line, otherwise from the caller's rectangle. A record without a
// point leaves the rectangle as it was (grow) or zero (grow 0).
void GetMPPLineBoundRect(const tagMEGAPPLINE_RT* mppl, RECT* rect, int grow);
// The same for float records: unrounded, or rounded half away from zero.
void GetFMPPLineBoundRect(const tagFMEGAPPLINE_RT* mppl, tagFRECT* rect, int grow);
void GetFMPPLineBoundRect(const tagFMEGAPPLINE_RT* mppl, RECT* rect, int grow);
// With grow 0 the rectangle is zeroed first; every point widens it.
void GetMSPPOLYBoundRect(const MSPPOLY* polygons, RECT* rect, int grow);
// The box of the points into `points` and `stroke` (either may be null); with a pen the stroke
// box also takes in the arrows of every open polyline and grows by the width (100 for a
// hairline), times the miter limit for a miter join that has one.
void GetMPPLineBounds(const tagMEGAPPLINE_RT* mppl, const tagPenStylePack* pen, RECT* points, RECT* stroke);

// The box of what is painted: with a pen, what its stroke paints over the flattened outline;
// without one, the flattened points of the closed polylines, rounded half away from zero (open
// polylines paint nothing). Zero when nothing is painted.
void GetMPPLineBoundsPerfect(const tagMEGAPPLINE_RT* mppl, const tagPenStylePack* pen, RECT* out,
                             OutlineRenderer& renderer);

// The centre of the box of all points of record `index` of the caller's array (0 is the one in
// use), its sums in 64 bits halved toward zero; (2147483647, 2147483647) for null or no point. A
// negative index writes one centre per record, as many as the first record has lines.
void GetCentroid(const tagMEGAPPLINE_RT* mppl, POINT* out, int index);

extern "C" {
// The rounded flattened length of the first polyline.
int32_t mpplLength(const tagMEGAPPLINE_RT* mppl);
// One point (and its direction, when asked) at each distance along the first polyline.
int mpplGeneratePointsOnMPPL(const tagMEGAPPLINE_RT* mppl, const double* distances, POINT* points, float* angles,
                             int count);
// 1 when p lies within the tolerance of a segment (a line or a cubic); then the polyline, the
// segment's first point and the nearest point on it, each set to -1 first. 0 for null.
int mpplIsPointOnMPPL(const tagMEGAPPLINE_RT* mppl, const POINT* p, int tolerance, int* line, int* point, POINT* hit);
}
// The sum of the n - 1 segment lengths.
double GetFPolylineLength(const tagFPOINT* points, int n);

// 1 when p lies strictly inside a segment's box grown by the tolerance and nearer its line than
// the tolerance; a segment of no length never hits.
int IsPointNearPolyline(const POINT* run, int n, const POINT& p, int tolerance);
int IsPointNearMSPPOLY(const MSPPOLY* polygons, const POINT* p, int tolerance);
// The even-odd rule over every contour; 0 for null.
int IsPointInMSPPOLY(const MSPPOLY* polygons, const POINT* p);
