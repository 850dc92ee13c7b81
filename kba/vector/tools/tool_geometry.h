// SPDX-License-Identifier: GPL-3.0-or-later
// Plane geometry shared by the editing tools: the nine handles of an object's frame and how a
// frame follows a dragged handle, 15-degree angle steps, line intersections and projections.
// Integer divisions truncate toward zero. Angles are in degrees, counterclockwise with the
// page's y axis pointing down (straight up on the screen is 90 degrees).
#pragma once

#include <cstdint>

#include "platform/win/types.h"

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
// Turns the point about the centre onto the nearest 15-degree direction; the angle, 0..345.
int SnapAngle15(POINT centre, POINT* point);
// The nearest multiple of 15 degrees, in 0..345.
double RoundDegrees15(double degrees);
// The direction from a to b, 0 <= angle < 360; 0 when they are one point.
double AngleDegrees(POINT a, POINT b);
// The foot of the perpendicular from p on the line through a and b.
void PerpendicularFoot(POINT a, POINT b, POINT p, POINT* out);
// 1 when the segments meet; `out` is the crossing of their lines, or kNoPoint without one.
int SegmentIntersection(POINT a1, POINT a2, POINT b1, POINT b2, POINT* out);
// The crossing of the lines, or kNoPoint.
void LineIntersection64(ToolPoint64 a1, ToolPoint64 a2, ToolPoint64 b1, ToolPoint64 b2, ToolPoint64* out);
int IsConvexQuad(POINT a, POINT b, POINT c, POINT d);
int IsConvexQuad64(ToolPoint64 a, ToolPoint64 b, ToolPoint64 c, ToolPoint64 d);
