// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry of lines between integer points.
#pragma once

#include <cstdint>

#include "kba/kim_morph.h"
#include "platform/win/types.h"

// The crossing of the infinite lines AB and CD, each coordinate A + (B − A)·s + 0.5 truncated;
// a shared end point is the answer itself. 1 when the crossing lies on both segments, else 0;
// parallel or degenerate lines give (2147483647, 2147483647) and 0.
int GetIntersect(const POINT& a, const POINT& b, const POINT& c, const POINT& d, POINT& out);

// The crossing of the lines AB and CD in 64-bit coordinates: a shared end point (A, then B, C,
// D) itself, else C + (D − C)·x truncated toward zero, x the crossing's parameter on CD (not held
// to the segments); (2147483647, 2147483647) for a degenerate segment or parallel lines.
struct tagPOINT64 {
  int64_t x, y;
};
tagPOINT64 GetIntersect64(const tagPOINT64& a, const tagPOINT64& b, const tagPOINT64& c, const tagPOINT64& d);
POINT GetIntersectI(const POINT& a, const POINT& b, const POINT& c, const POINT& d);
// GetIntersect on floats, without rounding; parallel or degenerate lines give kNoIntersection in
// both coordinates.
constexpr float kNoIntersection = 2147483648.0f;
int GetIntersectF(const tagFPOINT& a, const tagFPOINT& b, const tagFPOINT& c, const tagFPOINT& d, tagFPOINT& out);
