// SPDX-License-Identifier: GPL-3.0-or-later
// Plain geometry on integer document points shared by the pack's drawing objects: midpoints,
// rotation, line intersections, the centre and box of a point list, and the clipping of a
// polygon to a convex one. Angles are degrees; an angle a points along (cos a, -sin a).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/types.h"

namespace vexport {
class CKWDoc;
class CNode;
namespace view {
class CMapper;
}
}  // namespace vexport

namespace vexport::objects {

// A point with 64-bit coordinates, for intersections whose products need the room.
struct WidePoint {
  int64_t x;
  int64_t y;
};

// What the intersections answer when there is no single crossing point.
constexpr LONG kNoPoint = 0x7FFFFFFF;

POINT geoMidPoint(POINT a, POINT b);
// p mirrored through the centre.
void geoReflectPoint(POINT p, POINT centre, POINT* out);
POINT geoReflectPointValue(POINT p, POINT centre);
// 1 when a and b differ by at most `tolerance` on each axis.
int32_t geoIsNear(POINT a, POINT b, int32_t tolerance);
// 1 when q is r or p, or within one unit of both.
int32_t geoIsSamePoint(POINT p, POINT q, POINT r);
// The box w by h scaled to touch the limit *width by *height, its aspect kept.
void geoFitSize(int32_t w, int32_t h, int32_t* width, int32_t* height);
// 0 for two points or fewer, or points all on one upright or level line.
int32_t geoHasArea(const POINT* points, int32_t count);

// p mapped from one rectangle onto the other, axis by axis; an axis of no extent is kept.
void geoMapPointRect(const RECT& from, const RECT& to, POINT* p);
// p mirrored about the line through a and b (unchanged when a is b).
void geoMirrorPoint(POINT a, POINT b, POINT* p);
// p sheared with the side of `handle` (2 top, 4 right, 6 bottom, 8 left) of the rectangle
// `before`, whose corners are now c0 (top left) to c3 (bottom left).
void geoSkewPoint(int32_t handle, const RECT& before, POINT c0, POINT c1, POINT c2, POINT c3, POINT* p);
// The point of handle 1 to 9: corners (odd) and side midpoints (even) from c0 round, 9 the centre.
void geoHandlePoint(POINT* out, POINT c0, POINT c1, POINT c2, POINT c3, int32_t handle);
// The corners c[0..3] (in order round the shape) changed for handle 1 to 9 dragged to q: the
// centre moves the whole shape, a corner moves with its edges keeping their directions (or,
// `free`, alone), a side moves with its neighbours' lines (or, `free`, with both its ends). A
// change that would leave the shape not convex is not made.
void geoDistortCorners(POINT c[4], int32_t handle, POINT q, bool free);
// The foot of the perpendicular from p on the line (x1, y1)-(x2, y2); for an upright or level
// line only the coordinate across it is written.
void geoProjectPointOnLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, POINT p, LONG* x, LONG* y);
// 1 when the four turns round the quadrilateral all have one sign or none.
int32_t geoIsConvexQuad(POINT p0, POINT p1, POINT p2, POINT p3);
int32_t geoIsConvexQuad64(WidePoint p0, WidePoint p1, WidePoint p2, WidePoint p3);
// Rotation about the centre; each product is truncated on its own.
void geoRotatePoint(POINT centre, float angle, POINT* p);
void geoRotatePoints2(POINT centre, float angle, POINT* p1, POINT* p2);
void geoRotatePoints4(POINT centre, float angle, POINT* p1, POINT* p2, POINT* p3, POINT* p4);
// 1 when the segments meet (a shared end point, or a crossing within a thousandth of either
// segment's length beyond its ends); `out` always receives the crossing of their lines.
int32_t geoIntersectSegments(POINT a1, POINT a2, POINT b1, POINT b2, POINT* out);
// The crossing of the infinite lines p1p2 and p3p4, or (kNoPoint, kNoPoint) when they are
// parallel or one is a single point.
void geoIntersectLines64(WidePoint p1, WidePoint p2, WidePoint p3, WidePoint p4, WidePoint* out);
void geoIntersectLines(POINT p1, POINT p2, POINT p3, POINT p4, POINT* out);

// The average of the points (64-bit sums, integer division), a last point equal to the first
// left out of the count.
POINT geoCentroid(const POINT* points, int32_t count);
// The same average, written to `out`.
void geoCentroidTo(POINT* out, const POINT* points, int32_t count);
// The per-axis least and greatest coordinates; one point gives itself twice.
void geoBoundingBox(POINT* min, POINT* max, const POINT* points, int32_t count);

// Whether p lies inside the polygon (crossing parity; a point on a slanted or upright edge counts
// as inside). A last point equal to the first closes the ring and is not a vertex of its own.
int32_t geoPtInPolygon(const POINT* points, int32_t count, POINT p);
inline int32_t geoPtInPolygon2(const POINT* points, int32_t count, POINT p) { return geoPtInPolygon(points, count, p); }
int32_t geoPtInQuad(POINT a, POINT b, POINT c, POINT d, POINT p);
// The turn at the lowest vertex (least y, then the first of greatest x): 1 when the ring turns
// from +x towards +y there (clockwise on the page, whose y runs down), -1 the other way, 0 none.
int32_t geoPolygonOrientation(const POINT* points, int32_t count);
// Reverses the list when its orientation is not `want`.
void geoSetOrientation(POINT* points, int32_t count, int32_t want);
// Turns a closed ring (last point equal to the first) to begin and end at its lowest vertex.
void geoStartAtLowest(POINT* points, int32_t count);
double geoPolylineLength(const POINT* points, int32_t count);
// The point at `position` along the polyline whose length is `total` (past the end: on the last
// segment's line beyond it); answers the direction there in degrees.
float geoPointAtLength(const POINT* points, int32_t count, double total, double position, POINT* out);
// `count` points: the given ones with points spread evenly over the gaps between them (the first
// gaps taking one more when the extra points do not share out evenly).
std::vector<POINT> geoResample(int32_t count, const POINT* points, int32_t given);
// The polyline shortened by the vector v at its start or its end, dropping the points that the
// new end passes: written to out (room for count points), answering the new count.
int32_t geoShortenPolyline(const POINT* points, int32_t count, POINT v, bool at_start, POINT* out);
// All sub-paths as one ring: each closed, every one after the first followed by the first
// point of the first, through which each is entered and left.
std::vector<POINT> geoJoinSubpaths(const POINT* points, const int32_t* counts, int32_t subpaths);
// Each sub-path of a flat list: where it starts and its count.
struct Subpath {
  const POINT* points;
  int32_t count;
};
std::vector<Subpath> geoSplitSubpaths(const POINT* points, const int32_t* counts, int32_t subpaths);
// Items of the given widths laid along the path: each item's centre point and the path's
// direction there. Modes: 0x1000 from the start, 0x2000 flush with the end, 0x4000 stretched
// over the path, 0x8000 centred; any other mode lays out nothing.
void geoLayoutAlongPath(const POINT* path, int32_t count, const int32_t* widths, int32_t items, int32_t mode,
                        POINT* points, float* angles);

// 1 when p lies on the polyline: inside a segment's box widened by the tolerance T and nearer
// than T to its line, T being `three_pixels` (3 screen pixels in document units, 0 without a
// view) plus half the pen width.
int32_t geoHitPolyline(const POINT* points, int32_t count, POINT p, int32_t pen_width, int32_t three_pixels);
// The direction from a to b in degrees, [0, 360), anticlockwise on the page; 0 when a is b.
float geoGetAngle(POINT a, POINT b);
// The same rounded to whole degrees (which may give 360).
int32_t geoGetAngleInt(POINT a, POINT b);
// p moved round the centre, at its distance, to the nearest multiple of 15 degrees; answers it.
int32_t geoSnapAngle15(POINT centre, POINT* p);
// p snapped by the document (none: p itself); with `constrain`, first turned onto the nearest
// 15-degree ray from the anchor, and the snap kept on that ray.
void geoConstrainPoint(POINT anchor, POINT* out, POINT p, int32_t constrain, CKWDoc* document,
                       const view::CMapper* mapper, CNode* page);
// p mapped from the quadrilateral a, b, c, d onto e, f, g, h (corners in the same order).
void geoPerspectivePoint(POINT* out, POINT a, POINT b, POINT c, POINT d, POINT e, POINT f, POINT g, POINT h, POINT p);

// The part of the ring `points` on the side of the line a-b where `reference` lies (points on
// the line count as inside): the ring's vertices on that side and its crossings with the line,
// in order, the stretch of the line between two crossings walked through the crossings that lie
// between them. Closed, without consecutive repeats; empty when nothing is left.
std::vector<WidePoint> geoClipHalfPlane(const WidePoint* points, int32_t count, WidePoint a, WidePoint b,
                                        WidePoint reference);
// The part of the polygon `subject` inside the convex polygon `clip`, computed at a hundred times
// the scale and rounded back; empty when nothing is left.
std::vector<POINT> geoClipConvex(const POINT* clip, int32_t clip_count, const POINT* subject, int32_t subject_count);

}  // namespace vexport::objects
