// SPDX-License-Identifier: GPL-3.0-or-later
// Plane geometry shared by the editing tools: the nine handles of an object's frame and how a
// frame follows a dragged handle, rectangle rounding handles, 15-degree angle steps, snapping
// along a constrained direction, line intersections and projections, and a cursor refresh.
// Integer divisions truncate toward zero. Angles are in degrees, counterclockwise with the
// page's y axis pointing down (straight up on the screen is 90 degrees).
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct IOrvDocument;
struct IOrvMapper;

struct ToolPoint64 {
  int64_t x;
  int64_t y;
};

// The point that stands for no point: the largest 32-bit value in both coordinates.
constexpr POINT kNoPoint{2147483647, 2147483647};

// A frame is four corners P1..P4 in order around the object. Handles 1, 3, 5, 7 are the
// corners, 2, 4, 6, 8 the side middles after them, 9 the centre; (0, 0) for another handle.
POINT FrameHandlePoint(const POINT frame[4], int handle);
// The handle within 5 pixels of the point (view pixels), tested 5, 1, 3, 7, 9, 4, 6, 8, 2; or 0.
int HitTestFrameHandle(const POINT frame[4], POINT at);
// Corners 1..4 to handles 1, 3, 5, 7; 0 for another corner.
int CornerToHandle(int corner);
// Moves the frame's corners so that the dragged handle follows the pointer, keeping the sides'
// directions unless `free` is set; a change that would make the frame concave is not made.
void ResizeFrame(POINT frame[4], int handle, POINT pointer, bool free);
// Rounding handles 0..7 of a rectangle frame, two per corner on the sides P1-P2, P2-P3, P3-P4,
// P4-P1 (even near the side's first end, odd near its second): the pointer projected onto the
// handle's side and kept within half the shortest side from the corner. `ratio` is the corner
// radius as a fraction of half the shortest side, 0..1; 0 with the corner itself when the
// pointer projects beyond the side.
POINT RoundedCornerHandle(const POINT frame[4], int handle, POINT pointer, float* ratio);
// Turns the point about the centre onto the nearest 15-degree direction; the angle, 0..345.
int SnapAngle15(POINT centre, POINT* point);
// The nearest multiple of 15 degrees, in 0..345.
double RoundDegrees15(double degrees);
// The direction from a to b, 0 <= angle < 360; 0 when they are one point.
double AngleDegrees(POINT a, POINT b);
// The point snapped by the document (all kinds of snapping); constrained, it is first turned onto
// the nearest 15-degree direction from the origin and then moved along that direction to where
// the snap pulls it on the direction's main axis.
void SnapConstrainedPoint(POINT origin, POINT point, POINT* out, bool constrain, IOrvDocument* document,
                          IOrvMapper* mapper, int32_t page);
// The foot of the perpendicular from p on the line through a and b.
void PerpendicularFoot(POINT a, POINT b, POINT p, POINT* out);
// 1 when the segments meet; `out` is the crossing of their lines, or kNoPoint without one.
int SegmentIntersection(POINT a1, POINT a2, POINT b1, POINT b2, POINT* out);
// The crossing of the lines, or kNoPoint.
void LineIntersection64(ToolPoint64 a1, ToolPoint64 a2, ToolPoint64 b1, ToolPoint64 b2, ToolPoint64* out);
int IsConvexQuad(POINT a, POINT b, POINT c, POINT d);
int IsConvexQuad64(ToolPoint64 a, ToolPoint64 b, ToolPoint64 c, ToolPoint64 d);
// 1 when the view images of two document points lie within the tolerance on both axes.
int PointsNearInView(POINT p, POINT q, IOrvMapper* mapper, int tolerance);
// Has the window under the cursor set the cursor again, for the current modifier keys, without
// waiting for the mouse to move.
void RefreshCursor();
// A cursor of the engine's language module; null when it has none.
HCURSOR KvdToolCursor(uint32_t id);
