// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/geometry.h"

#include <cmath>
#include <initializer_list>

namespace vexport::objects {

namespace {

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
bool Same(WidePoint a, WidePoint b) { return a.x == b.x && a.y == b.y; }

void Rotate(POINT centre, float s, float k, POINT* p) {
  const double dx = p->x - centre.x;
  const double dy = p->y - centre.y;
  *p = {centre.x + static_cast<LONG>(dy * s) + static_cast<LONG>(dx * k),
        centre.y + static_cast<LONG>(dy * k) - static_cast<LONG>(dx * s)};
}

constexpr float kDegreeFloat = 0.017453292f;

}  // namespace

POINT geoMidPoint(POINT a, POINT b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

void geoRotatePoint(POINT centre, float angle, POINT* p) {
  const float radians = static_cast<float>(angle * 0.017453292519943295);
  Rotate(centre, std::sin(radians), std::cos(radians), p);
}

void geoRotatePoints2(POINT centre, float angle, POINT* p1, POINT* p2) {
  const float radians = angle * kDegreeFloat;
  const float s = std::sin(radians), k = std::cos(radians);
  Rotate(centre, s, k, p1);
  Rotate(centre, s, k, p2);
}

void geoRotatePoints4(POINT centre, float angle, POINT* p1, POINT* p2, POINT* p3, POINT* p4) {
  const float radians = angle * kDegreeFloat;
  const float s = std::sin(radians), k = std::cos(radians);
  for (POINT* p : {p1, p2, p3, p4}) Rotate(centre, s, k, p);
}

int32_t geoIntersectSegments(POINT a1, POINT a2, POINT b1, POINT b2, POINT* out) {
  if (Same(a1, b1) || Same(a1, b2)) {
    *out = a1;
    return 1;
  }
  if (Same(a2, b1) || Same(a2, b2)) {
    *out = a2;
    return 1;
  }
  *out = {kNoPoint, kNoPoint};
  if (Same(a1, a2) || Same(b1, b2)) return 0;
  const double lx = static_cast<double>(a2.x) - a1.x, ly = static_cast<double>(a2.y) - a1.y;
  const double mx = static_cast<double>(b2.x) - b1.x, my = static_cast<double>(b2.y) - b1.y;
  const double den = my * lx - mx * ly;
  if (den == 0) return 0;
  const double ex = static_cast<double>(a1.x) - b1.x, ey = static_cast<double>(a1.y) - b1.y;
  const double s = (ey * mx - ex * my) / den;
  const double t = (ey * lx - ex * ly) / den;
  *out = {a1.x + static_cast<LONG>(lx * s), a1.y + static_cast<LONG>(ly * s)};
  return (s > -0.001 && s < 1.001 && t > -0.001 && t < 1.001) ? 1 : 0;
}

void geoIntersectLines64(WidePoint p1, WidePoint p2, WidePoint p3, WidePoint p4, WidePoint* out) {
  if (Same(p1, p3) || Same(p1, p4)) {
    *out = p1;
    return;
  }
  if (Same(p2, p3) || Same(p2, p4)) {
    *out = p2;
    return;
  }
  const double x = static_cast<double>(p2.y - p1.y) * (p4.x - p3.x) - static_cast<double>(p4.y - p3.y) * (p2.x - p1.x);
  if (Same(p1, p2) || Same(p3, p4) || x == 0) {
    *out = {kNoPoint, kNoPoint};
    return;
  }
  const double s =
      (static_cast<double>(p3.y - p1.y) * (p2.x - p1.x) - static_cast<double>(p2.y - p1.y) * (p3.x - p1.x)) / x;
  *out = {p3.x + static_cast<int64_t>(s * (p4.x - p3.x)), p3.y + static_cast<int64_t>(s * (p4.y - p3.y))};
}

void geoIntersectLines(POINT p1, POINT p2, POINT p3, POINT p4, POINT* out) {
  auto wide = [](POINT p) { return WidePoint{p.x, p.y}; };
  WidePoint crossing;
  geoIntersectLines64(wide(p1), wide(p2), wide(p3), wide(p4), &crossing);
  *out = {static_cast<LONG>(crossing.x), static_cast<LONG>(crossing.y)};
}

}  // namespace vexport::objects
