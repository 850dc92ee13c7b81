// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry under wide strokes: the two offset edges of a contour and the intersection of two
// segments, in float device points.
#pragma once

#include "kba/kim_morph.h"

// What a missing intersection answers in both coordinates (parallel lines).
constexpr float kNoIntersection = 2147483648.0f;

// Writes 2(n - 1) points into each edge: for segment j, a[2j] = p[j] + o, a[2j + 1] = p[j + 1] + o,
// b[2j] = p[j] - o, b[2j + 1] = p[j + 1] - o. A stretch of exactly 1 is a round nib: o is the
// segment's normal (dy, -dx) at half the width, 0 for a segment of no length. Otherwise o is the
// nib vector (cos, sin) of the angle (plus 0.0001) at half the width; with a stretch other than
// 0, a projection of the nib on the segment's normal shorter than half the width times the
// stretch (and not zero) is taken instead, lengthened to that.
void BuildOffsetEdges(tagFPOINT* a, tagFPOINT* b, const tagFPOINT* p, int n, float width, float nib_angle,
                      float nib_stretch);
