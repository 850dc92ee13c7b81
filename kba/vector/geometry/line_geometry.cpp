// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/line_geometry.h"

#include <initializer_list>

namespace {

bool Same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

int GetIntersect(const POINT& a, const POINT& b, const POINT& c, const POINT& d, POINT& out) {
  for (const POINT* end : {&a, &b}) {
    if (Same(*end, c) || Same(*end, d)) {
      out = *end;
      return 1;
    }
  }
  const POINT none{2147483647, 2147483647};
  if (Same(a, b) || Same(c, d)) {
    out = none;
    return 0;
  }
  const double abx = b.x - a.x, aby = b.y - a.y, cdx = d.x - c.x, cdy = d.y - c.y;
  const double m = abx * cdy - cdx * aby;
  if (m == 0.0) {
    out = none;
    return 0;
  }
  const double acx = a.x - c.x, acy = a.y - c.y;
  const double s = (acy * cdx - acx * cdy) / m;
  const double r = (acy * abx - acx * aby) / m;
  out = POINT{static_cast<LONG>(a.x + abx * s + 0.5), static_cast<LONG>(a.y + aby * s + 0.5)};
  return r >= 0.0 && r <= 1.0 && s >= 0.0 && s <= 1.0 ? 1 : 0;
}
