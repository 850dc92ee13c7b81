// SPDX-License-Identifier: GPL-3.0-or-later
// The outlines of rectangle and ellipse objects from their frame of four points P1 to P4 in
// order around the shape (rotated or skewed frames included), as new poly-polylines of one
// polyline. Quarter arcs use the arc constant 0.5547219 (single precision, 0x3F0E0241).
#pragma once

#include "kba/vector/geometry/poly_polyline.h"

constexpr float kArcConstant = 0.5547219f;

// Corner codes: 1 sharp, 2 rounded, 3 rounded inwards around the corner, 4 chamfered. The
// radius is a fraction of half the shortest side; 0 gives sharp corners.
tagMEGAPPLINE_RT* CreateMegaPPLineAsRectangle(const POINT* p1, const POINT* p2, const POINT* p3, const POINT* p4,
                                              unsigned corner, float radius);
// The whole ellipse inscribed in the frame, or the arc (open non-zero) or pie from `start` to
// `end` radians, counted in whole degrees from the midpoint of P2P3 over P2 towards P1P2.
tagMEGAPPLINE_RT* CreateMegaPPLineAsCircle(const POINT* p1, const POINT* p2, const POINT* p3, const POINT* p4,
                                           float start, float end, int open);
// The crossing of the line through the midpoints of P1P2 and P3P4 with the one through those of
// P2P3 and P1P4 (midpoints in integers), wherever it lies; false when the lines are parallel.
bool FrameCentre(const POINT& p1, const POINT& p2, const POINT& p3, const POINT& p4, POINT& centre);
