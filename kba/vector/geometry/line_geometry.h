// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry of lines between integer points.
#pragma once

#include "platform/win/types.h"

// The crossing of the infinite lines AB and CD, each coordinate A + (B − A)·s + 0.5 truncated;
// a shared end point is the answer itself. 1 when the crossing lies on both segments, else 0;
// parallel or degenerate lines give (2147483647, 2147483647) and 0.
int GetIntersect(const POINT& a, const POINT& b, const POINT& c, const POINT& d, POINT& out);
