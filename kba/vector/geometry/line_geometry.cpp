// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/line_geometry.h"

#include <initializer_list>

namespace {

// Finds where two lines, each given by two points, cross, for 32-bit, 64-bit and float points.
// Equal end points are settled first, degenerate or parallel pairs give a marker value, and the
// rest is solved with cross products in double. GetIntersectI widens its points and relies on
// GetIntersect64.
bool Same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

int GetIntersect(const POINT& a, const POINT& b, const POINT& c, const POINT& d, POINT& out) {
  // Tested before the degenerate and parallel cases, so collinear segments that meet end to end
  // still give 1 and the exact point.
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
  // s runs along AB, r along CD. For A(0,0), B(10,10), C(0,10), D(10,0), m is -200 and both are
  // 0.5: out is (5,5), the result 1. A crossing off the segments is still stored, with 0 returned.
  const double s = (acy * cdx - acx * cdy) / m;
  const double r = (acy * abx - acx * aby) / m;
  out = POINT{static_cast<LONG>(a.x + abx * s + 0.5), static_cast<LONG>(a.y + aby * s + 0.5)};
  return r >= 0.0 && r <= 1.0 && s >= 0.0 && s <= 1.0 ? 1 : 0;
}

namespace {

bool Same64(const tagPOINT64& a, const tagPOINT64& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

tagPOINT64 GetIntersect64(const tagPOINT64& a, const tagPOINT64& b, const tagPOINT64& c, const tagPOINT64& d) {
  for (const tagPOINT64* end : {&a, &b}) {
    if (Same64(*end, c) || Same64(*end, d)) return *end;
  }
  const tagPOINT64 none{2147483647, 2147483647};
  if (Same64(a, b) || Same64(c, d)) return none;
  const double abx = static_cast<double>(b.x - a.x), aby = static_cast<double>(b.y - a.y);
  const double cdx = static_cast<double>(d.x - c.x), cdy = static_cast<double>(d.y - c.y);
  const double m = aby * cdx - cdy * abx;
  if (m == 0.0) return none;
  const double x = (static_cast<double>(c.y - a.y) * abx - aby * static_cast<double>(c.x - a.x)) / m;
  // Only the offset from C is truncated: -3.5 from c.x = 10 gives 7, not 6.
  return tagPOINT64{c.x + static_cast<int64_t>(cdx * x), c.y + static_cast<int64_t>(cdy * x)};
}

POINT GetIntersectI(const POINT& a, const POINT& b, const POINT& c, const POINT& d) {
  const auto wide = [](const POINT& p) { return tagPOINT64{p.x, p.y}; };
  // The marker for no crossing fits a LONG and passes through unchanged.
  const tagPOINT64 r = GetIntersect64(wide(a), wide(b), wide(c), wide(d));
  return POINT{static_cast<LONG>(r.x), static_cast<LONG>(r.y)};
}

int GetIntersectF(const tagFPOINT& a, const tagFPOINT& b, const tagFPOINT& c, const tagFPOINT& d, tagFPOINT& out) {
  const auto same = [](const tagFPOINT& p, const tagFPOINT& q) { return p.x == q.x && p.y == q.y; };
  for (const tagFPOINT* end : {&a, &b}) {
    if (same(*end, c) || same(*end, d)) {
      out = *end;
      return 1;
    }
  }
  const tagFPOINT none{kNoIntersection, kNoIntersection};
  const double abx = b.x - a.x, aby = b.y - a.y, cdx = d.x - c.x, cdy = d.y - c.y;
  const double m = abx * cdy - cdx * aby;
  // The test of m is exact, so nearly parallel lines are still divided out and can give a very
  // distant point.
  if (same(a, b) || same(c, d) || m == 0.0) {
    out = none;
    return 0;
  }
  const double acx = a.x - c.x, acy = a.y - c.y;
  const double s = (acy * cdx - acx * cdy) / m;
  const double r = (acy * abx - acx * aby) / m;
  out = tagFPOINT{static_cast<float>(a.x + abx * s), static_cast<float>(a.y + aby * s)};
  return r >= 0.0 && r <= 1.0 && s >= 0.0 && s <= 1.0 ? 1 : 0;
}
