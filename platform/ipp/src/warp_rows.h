// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinate pass of the warps: for the destination pixels x0 .. x0 + count - 1 of row y,
// the source point each maps back to through a 3 x 3 matrix m (row by row):
// sx = (m0 x + m1 y + m2) / w, sy = (m3 x + m4 y + m5) / w with w = m6 x + m7 y + m8. A pixel
// whose w is not positive lies behind the projection: it gets the point (-1e30, -1e30). The
// dispatched form picks the widest vector unit the processor has; the scalar form is the
// reference every vector form must equal bit for bit.
//
// The linear gather of 8-bit pixels inside the source: from the first of the points
// (sx[i], sy[i]), i = 0 .. count - 1, on, as long as a point lies within `bounds` (low x, high x,
// low y, high y: low <= s < high), the interpolated pixel of `channels` (1 or 3) samples into
// out + i * channels; the number of points so written. The caller chooses bounds that keep each
// point's four neighbours on the source, and eight bytes readable from each left neighbour's
// first sample on (four for one channel). The weights are fixed-point fractions of kLinearOne,
// rounded to nearest, and the sums exact integers rounded half up, so that every vector form
// equals the scalar form bit for bit; no sample strays more than 1/8 from the exact
// interpolation before its rounding. The source's bytes must be addressable with 32-bit offsets.
#pragma once

#include <cstdint>

namespace kp::ipp {

// The source point of a destination pixel that maps to no source point.
inline constexpr double kBehind = -1e30;

void MapWarpRow(const double* m, double y, int x0, int count, double* sx, double* sy);
void MapWarpRowScalar(const double* m, double y, int x0, int begin, int count, double* sx, double* sy);

// The weight of a whole step between neighbours.
inline constexpr int kLinearBits = 11;
inline constexpr int kLinearOne = 1 << kLinearBits;

int LinearRun8u(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
                const double* sy, int count, uint8_t* out);
int LinearRun8uScalar(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
                      const double* sy, int begin, int count, uint8_t* out);

// The Catmull-Rom cubic gather likewise: each point's sixteen neighbours on the source, and
// sixteen bytes readable from each tap row's left tap on (four for one channel). The weights of
// the first three taps are rounded to kLinearOne's fractions, the fourth makes their sum whole;
// samples are held to 0 .. 255.
int CubicRun8u(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
               const double* sy, int count, uint8_t* out);
int CubicRun8uScalar(const uint8_t* source, int step, int channels, const double* bounds, const double* sx,
                     const double* sy, int begin, int count, uint8_t* out);

}  // namespace kp::ipp
