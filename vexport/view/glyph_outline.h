// SPDX-License-Identifier: GPL-3.0-or-later
// A glyph's native outline (per contour a polygon header and its line and quadratic spline
// records, in 16.16 fixed point) turned into flat point lists: each quadratic span becomes ten
// points, and each contour ends with its start point and its first point again. The rotation
// matrix of a turned glyph.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/text.h"
#include "platform/win/types.h"

namespace vexport::view {

// The integer part, one more when the fraction is a half or above.
int32_t FixedToIntRound(FIXED value);
int32_t IntMid(int32_t a, int32_t b);
// The turn by `degrees`, as a GDI transform of four fixed values.
void MakeRotationMatrix(MAT2* matrix, double degrees);
// The points the walk below gives, and the contours; contours are read while their header is
// a polygon's and lies in the buffer.
void CountOutlinePoints(const uint8_t* buffer, uint32_t size, int32_t* points, int32_t* polygons);
// Ten points of the quadratic from `start` over `control` to `end`, each rounded and scaled
// first; answers 10.
int32_t FlattenQuadSpan(POINT* out, POINTFX start, POINTFX control, POINTFX end, int32_t scale);
// Every contour's points, scaled, and each contour's count.
void OutlineToPoints(const uint8_t* buffer, uint32_t size, std::vector<POINT>* points, std::vector<int32_t>* counts,
                     int32_t scale);

}  // namespace vexport::view
