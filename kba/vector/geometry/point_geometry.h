// SPDX-License-Identifier: GPL-3.0-or-later
// Plain geometry on integer points in document units and on float points: hit tests with a
// tolerance, projection, angles, sides, inside tests, Bezier dragging and splitting, lengths
// and points at a distance along polylines, and small helpers of the shapes. Integer results
// are rounded by adding 0.5 and cutting toward zero (-2.7 gives -2).
#pragma once

#include <cstdint>

#include "kba/vector/geometry/poly_polyline.h"

// 1 when both coordinates differ by at most the tolerance.
int IsOnPoint(const POINT& p, const POINT& q, int tolerance);
int IsOnPoint(int x1, int y1, int x2, int y2, int tolerance);
// P hits AB when it lies strictly inside AB's box grown by the tolerance and its distance from
// the line is below it; on a hit `nearest` (when given) is P projected onto the line. The cross
// product is formed in 32 bits, so callers keep the differences below 46341.
int IsOnLine(const POINT& a, const POINT& b, const POINT& p, int tolerance, POINT* nearest);
// The same over the n - 1 segments of a run, the cross product in 64 bits.
int mrIsOnPolyLine(const POINT* points, int count, const POINT& p, int tolerance);
// P projected onto the line AB.
void ToLine(const POINT& a, const POINT& b, const POINT& p, POINT& out);
void ProjectToLineF(const tagFPOINT& a, const tagFPOINT& b, const tagFPOINT& p, tagFPOINT& out);
// The direction of A→B in [0, 2π): 0 toward +x, π/2 toward −y; 0 for equal points. In whole
// degrees for mrGetIAngle.
float mrGetAngleRad(const POINT& a, const POINT& b);
float GetAngleRadF(const tagFPOINT& a, const tagFPOINT& b);
int mrGetIAngle(const POINT& a, const POINT& b);
// The signed turn of A→B→C.
double DetectSide(const POINT& a, const POINT& b, const POINT& c);
// Crossing count over the closed polygon's edges: 1 inside, 0 outside.
int PointInPolygon(const POINT* points, int count, const POINT& p);
int IsInside4P(const POINT& q0, const POINT& q1, const POINT& q2, const POINT& q3, const POINT& p);
int IsInside3P(const POINT& q0, const POINT& q1, const POINT& q2, const POINT& p);
// Moves the two control points so that the curve point at t (strictly inside 0..1) moves by
// delta.
void DragBezier(POINT& c1, POINT& c2, float t, const POINT& delta);
// Splits the cubic at t by de Casteljau: the halves are (P0, a, b, S) and (S, c, d, P3); S is
// the answer.
POINT BreakBezier(const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3, POINT& a, POINT& b, POINT& c,
                  POINT& d, double t);
// The cubic of 4 points cut into k + 1 pieces of equal parameter: a new array of 3k + 4 points.
POINT* SplitBezierEven(const POINT* points, int k);
// 31 points at t = i/30.
void FlattenBezier31(POINT* out, const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3);
// The ellipse through the four edge midpoints, a quarter per corner: 121 points.
void EllipseInQuad(const POINT& q0, const POINT& q1, const POINT& q2, const POINT& q3, POINT* out);
// A + (B − A)·f; A + (B − A)·dist/|AB|, or (A.x + dist, A.y) for A = B.
POINT DilateLine(const POINT& a, const POINT& b, double fraction);
POINT DilateLine(const POINT& a, const POINT& b, int distance);
// Fits w × h into max_w × max_h keeping the ratio.
void Size2SizeRatio(int w, int h, int& max_w, int& max_h);
// The square around C with P the middle of one side.
void mrCountRectFromCenterAndAngle(const POINT& c, const POINT& p, POINT& q0, POINT& q1, POINT& q2, POINT& q3);
// 1 when the rectangles overlap or touch; then `out`, when given, is their overlap.
int RectIntersect(RECT* out, const RECT& r1, const RECT& r2);
// 1 when B equals A or C, or lies within 1 unit of both in both coordinates.
int IsNearBoth(const POINT& a, const POINT& b, const POINT& c);
// Sets the closed flag to whether the first and last points are equal; 1 when it kept its value.
int PolyCloseFlag(tagMEGAPLINE_RT& line);
// Removes every line point (kind 1) equal to the one before it; 1 when the count changed.
int PolyRemoveDuplicates(tagMEGAPLINE_RT& line);
void RoundPointsF(const tagFPOINT* in, POINT* out, int count);

// The sum of the segment lengths.
double PolyLength(const POINT* points, int count);
// A new float array of `count` entries whose first count − 1 hold the segment lengths.
float* SegmentLengths(const POINT* points, int count);
// The point at distance d along the closed run from point 0, going round as often as needed;
// point 0 when the run has no length.
POINT PointAtDistance(const POINT* points, int count, const float* lengths, double distance);

// Hit test against a cubic: P within the tolerance of the curve flattened to integer points (a
// piece's distance rounded to whole units). On a hit `t` and `nearest` (when given) receive the
// parameter of the curve's point nearest to P and that point.
int IsOnBezier(const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3, const POINT& p, int tolerance,
               double* t, POINT* nearest);
// Fits a freehand track with cubic segments within the tolerance into `out` (its arrays new,
// owned by `out`); the track closes when its ends lie within 5 units in both axes.
void SmoothIt(const POINT* points, int count, double tolerance, tagMEGAPLINE_RT& out);
// The offset edges of a pen along a run: the ends of each segment moved by +v into `left` and by
// -v into `right`, two points per segment (2(count - 1) in each). v is the segment's normal
// (dy, -dx) at half the width for ratio 1 (0 for a segment of no length), else the nib (cos, sin
// of the angle plus 0.0001) at half the width, or, when the ratio is not 0 and the nib's part
// across the segment is not zero and shorter than half the width times the ratio, that part
// stretched to it.
void OffsetSegmentsF(tagFPOINT* left, tagFPOINT* right, const tagFPOINT* points, int count, float width, float angle,
                     float ratio);
// X carried from the source quadrilateral to the destination one by the ratios along its sides
// that the lines through X and the sides' vanishing points cut off.
POINT MapPointQuadToQuad(const POINT* source, const POINT* destination, const POINT& x);
