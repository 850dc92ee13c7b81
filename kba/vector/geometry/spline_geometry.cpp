// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/spline_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws a spline through given points as rounded points and tests whether a position lies close to
// such a spline or to straight segments. Both spline functions evaluate the curve through
// SegmentPoint, so drawing and hit testing follow one formula, sampled at different densities. Vec
// holds doubles until Rounded makes the final point. No state is kept between calls.
struct Vec {
  double x, y;
};

// The uniform Catmull-Rom point at t of the segment p1 → p2 with the neighbours p0 and p3.
Vec CatmullRom(const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3, double t) {
  const double t2 = t * t, t3 = t2 * t;
  auto axis = [&](double a, double b, double c, double d) {
    // At t = 0 this leaves b and at t = 1 it leaves c, so the curve passes through its points.
    return 0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (3 * b - a - 3 * c + d) * t3);
  };
  return Vec{axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
}

// The segment i of the spline, with the end points repeated as their own neighbours.
Vec SegmentPoint(const POINT* points, int count, int i, double t) {
  const POINT& p0 = points[std::max(i - 1, 0)];
  const POINT& p3 = points[std::min(i + 2, count - 1)];
  return CatmullRom(p0, points[i], points[i + 1], p3, t);
}

POINT Rounded(const Vec& v) {
  // floor sends halves upwards for negative values too (-2.5 to -2, 2.5 to 3), so the rounding
  // does not change direction at zero.
  return POINT{static_cast<LONG>(std::floor(v.x + 0.5)), static_cast<LONG>(std::floor(v.y + 0.5))};
}

bool Same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// `out` needs room for 1 + (count - 1) * (steps - 1) points: 9 for 3 points with 5 steps.
// Consecutive equal points are written once.
int RenderCRSpline(const POINT* points, int count, POINT* out, int steps, BOOL monotone) {
  if (!points || !out || count < 1 || steps < 2) return 0;
  int written = 0;
  auto write = [&](const POINT& p) {
    if (written > 0 && Same(out[written - 1], p)) return;
    out[written++] = p;
  };
  write(points[0]);
  for (int i = 0; i + 1 < count; ++i) {
    write(points[i]);
    const LONG lo = std::min(points[i].x, points[i + 1].x), hi = std::max(points[i].x, points[i + 1].x);
    bool lastLeftOut = false;
    for (int k = 1; k < steps; ++k) {
      const POINT p = Rounded(SegmentPoint(points, count, i, static_cast<double>(k) / (steps - 1)));
      // The sample at t = 1 lies on the segment's end and so fails this strict test; the end point
      // is therefore written after the loop.
      lastLeftOut = monotone && !(p.x > lo && p.x < hi);
      if (!lastLeftOut) write(p);
    }
    if (lastLeftOut) write(points[i + 1]);
  }
  return written;
}

BOOL IsOnCRSpline(const POINT* points, int count, POINT test, double tolerance, POINT* nearest, int* segment) {
  if (!points || count < 2) return FALSE;
  for (int i = 0; i + 1 < count; ++i) {
    for (int s = 0; s <= 50; ++s) {
      const Vec v = SegmentPoint(points, count, i, s * 0.02);
      // The first sample within tolerance wins, even when a later one is closer.
      if (std::hypot(v.x - test.x, v.y - test.y) <= tolerance) {
        if (nearest) *nearest = Rounded(v);
        if (segment) *segment = i;
        return TRUE;
      }
    }
  }
  return FALSE;
}

BOOL IsOnPolyLine(const POINT* points, int count, POINT test, double tolerance, POINT* nearest, int* segment) {
  if (!points) return FALSE;
  for (int i = 0; i + 1 < count; ++i) {
    const POINT& a = points[i];
    const POINT& b = points[i + 1];
    if (test.x < std::min(a.x, b.x) - tolerance || test.x > std::max(a.x, b.x) + tolerance ||
        test.y < std::min(a.y, b.y) - tolerance || test.y > std::max(a.y, b.y) + tolerance) {
      continue;
    }
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    // Projects onto the segment: from (0,0) to (10,0), the test (4,3) gives t = 0.4 and the
    // closest point (4,0). A segment of no length uses its start.
    const double t = length2 > 0 ? std::clamp(((test.x - a.x) * dx + (test.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    const Vec closest{a.x + t * dx, a.y + t * dy};
    // Equality is no hit here, unlike in IsOnCRSpline.
    if (std::hypot(closest.x - test.x, closest.y - test.y) < tolerance) {
      if (nearest) *nearest = Rounded(closest);
      if (segment) *segment = i;
      return TRUE;
    }
  }
  return FALSE;
}
