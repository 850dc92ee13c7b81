// SPDX-License-Identifier: GPL-3.0-or-later
// Plane geometry of the perspective operations: lines that meet, quadrangles that are convex or
// hold a point, and the largest axis-aligned rectangle inside a quadrangle. A quadrangle is
// four corners in order around it, as eight doubles (x0, y0, .. x3, y3) or four integer points.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct KimPointD {
  double x;
  double y;
};

// 1 when, with every coordinate truncated to int32, the four turns at the corners all go one
// way (zero turns allowed), else 0.
int KimQuadIsConvex(const double* quad);
// 0 when corners 0, 1, 2 or corners 1, 2, 3 lie on one line, else 1.
int KimQuadHasNoCollinearCorners(const double* quad);

// Where the line through a and b meets the line through c and d: 1 with the point rounded half
// away from zero into *x, *y (both 0 first); 0 when they are parallel, or, with
// `segments_only`, when the point lies off either segment; 2 when they are the same line.
int KimIntersectLines(KimPointD a, KimPointD b, KimPointD c, KimPointD d, int segments_only, int32_t* x,
                      int32_t* y);
// 1 when the point lies inside the quadrangle or within a band of area 400 beyond an edge.
int KimQuadContainsPoint(int x, int y, const POINT* quad);
// The largest rectangle inside the quadrangle and the frame (left, bottom, right, top; y up)
// whose lower-left corner lies on an edge running towards +x, as (left, low y, right, high y)
// in out[0..3]; all 0 when none was found or a corner lies 65535 or more from the origin.
void KimLargestRectInQuad(int32_t* out, int frame_left, int frame_bottom, int frame_right, int frame_top,
                          const POINT* quad);
