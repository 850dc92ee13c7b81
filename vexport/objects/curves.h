// SPDX-License-Identifier: GPL-3.0-or-later
// The curve side of the pack's geometry: cubic Bezier splitting and flattening, and the outline
// point lists of ellipses, rectangles with shaped corners, stars and regular polygons. Outline
// arrays are new arrays owned by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"
#include "vexport/objects/geometry.h"

namespace vexport::objects {

// The quarter-arc rule: an arc from S to E about the control-polygon corner K has its controls
// this share of the way from S and from E towards K.
constexpr double kQuarterArc = 0.5547219;

// B: the curve point at t; Q1, Q2: the controls of the part before t; R1, R2: after it.
void geoSplitBezier(POINT* b, POINT p0, POINT p1, POINT p2, POINT p3, POINT* q1, POINT* q2, POINT* r1,
                    POINT* r2, float t);
// The curve at t = k/30 for k = 0..30, each coordinate rounded.
void geoFlattenBezier(POINT out[31], int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t x3, int32_t y3);
// Replaces corner and end by the two controls of the quarter arc from start to end about corner.
void geoCornerToBezier(POINT start, POINT* corner, POINT* end);
// The same after keeping the end point in `kept_end`.
void geoCornerToBezierPts(POINT start, POINT* corner, POINT* end, POINT* kept_end);
// The cubic controls of the quadratic segment p0, q, p3: q becomes the first, c2 the second.
void geoQuadToCubic(POINT p0, POINT* q, POINT* c2, POINT p3);
// Whether the ray from `origin` at `angle` degrees meets the curve's flattened chords (all but the
// last one); on a hit, the crossing and the controls of the curve split at the start of the chord
// met (Q1, Q2 before it, R1, R2 after it). 0 otherwise.
int32_t geoIntersectRayBezier(POINT p0, POINT p1, POINT p2, POINT p3, POINT* q1, POINT* q2, POINT* r1, POINT* r2,
                              POINT* hit, float angle, POINT origin);
// The four cubic segments of the ellipse in the quadrilateral c0..c3, each from the middle of a
// side round the next corner to the middle of the next side: start, two controls, end.
void geoEllipseQuarters(POINT c0, POINT c1, POINT c2, POINT c3, POINT quarters[4][4]);
// The centre of the quadrilateral: where the lines joining the midpoints of opposite sides meet
// (each coordinate halved before adding), or the mean of two midpoints when they do not.
POINT geoQuadCentre(POINT c0, POINT c1, POINT c2, POINT c3);
// The 121 outline points of the ellipse in the quadrilateral c0..c3, the last equal to the first.
void geoEllipsePoints(POINT c0, POINT c1, POINT c2, POINT c3, POINT* out);
// The same 121 points in a new array.
std::vector<POINT> geoEllipsePointsNew(POINT c0, POINT c1, POINT c2, POINT c3);
// The outline of the part of the ellipse from where the start ray leaves its centre to where the
// end ray does (angles in degrees, anticlockwise on the page), in the order of the outline's
// points (clockwise on the page for corners in clockwise order), closed through the centre when
// `pie` is set: at most 120 points.
// Equal angles (modulo 360), or an arc that does not close within 120 points, give the ellipse.
std::vector<POINT> geoArcPoints(POINT c0, POINT c1, POINT c2, POINT c3, uint32_t start, uint32_t end, bool pie);
// The corner radius clamp of shaped corners: a radius of 0 makes the kind plain (1), another
// kind limits it to half the shortest side; offsets[i] is the radius along the side from corner i
// to corner i + 1.
void geoCornerOffsets(const POINT c[4], int32_t* kind, int32_t* r, POINT offsets[4]);
// Corner kinds: 1 plain, 2 round, 3 cove, 4 chamfer; r in document units.
std::vector<POINT> geoRectOutline(POINT c0, POINT c1, POINT c2, POINT c3, int32_t kind, int32_t r);
// Closed lists: 2n + 1 points for a star, n + 1 for a polygon; empty when the centre is the tip.
std::vector<POINT> geoStarPoints(POINT centre, POINT tip, int32_t n, int32_t inner_percent);
std::vector<POINT> geoPolygonPoints(POINT centre, POINT vertex, int32_t n);

}  // namespace vexport::objects
