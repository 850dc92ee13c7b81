// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinate pass of the warps: for the destination pixels x0 .. x0 + count - 1 of row y,
// the source point each maps back to through a 3 x 3 matrix m (row by row):
// sx = (m0 x + m1 y + m2) / w, sy = (m3 x + m4 y + m5) / w with w = m6 x + m7 y + m8. A pixel
// whose w is not positive lies behind the projection: it gets the point (-1e30, -1e30). The
// dispatched form picks the widest vector unit the processor has; the scalar form is the
// reference every vector form must equal bit for bit.
#pragma once

namespace kp::ipp {

// The source point of a destination pixel that maps to no source point.
inline constexpr double kBehind = -1e30;

void MapWarpRow(const double* m, double y, int x0, int count, double* sx, double* sy);
void MapWarpRowScalar(const double* m, double y, int x0, int begin, int count, double* sx, double* sy);

}  // namespace kp::ipp
