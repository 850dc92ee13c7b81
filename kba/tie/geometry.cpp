// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/com/hresult.h"

namespace {

LONG RoundAway(double v) { return static_cast<LONG>(v > 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5)); }

// The turns of the closed quadrilateral's corners are all of one sign (zero turns allowed).
template <typename T, typename Point>
int Convex(const Point q[4], T (*x)(const Point&), T (*y)(const Point&)) {
  bool non_negative = true, non_positive = true;
  for (int i = 0; i < 4; ++i) {
    const Point& a = q[i];
    const Point& b = q[(i + 1) % 4];
    const Point& c = q[(i + 2) % 4];
    const T turn = (x(b) - x(a)) * (y(c) - y(b)) - (y(b) - y(a)) * (x(c) - x(b));
    non_negative = non_negative && turn >= 0;
    non_positive = non_positive && turn <= 0;
  }
  return non_negative || non_positive ? 1 : 0;
}

// The even-odd crossing count; `edge_x` gives the edge's x at the point's height.
template <typename Point, typename Y, typename EdgeX>
int Inside(const Point q[4], double py, Y y, EdgeX edge_x) {
  bool inside = false;
  for (int i = 0, j = 3; i < 4; j = i++) {
    if ((py < y(q[i])) != (py < y(q[j])) && edge_x(q[i], q[j])) inside = !inside;
  }
  return inside ? 1 : 0;
}

}  // namespace

SIZE STIEDoubleSize::ToRoundedSIZE() const { return SIZE{RoundAway(cx), RoundAway(cy)}; }
STIEDoubleSize STIEDoubleSize::GetABS() const { return {std::fabs(cx), std::fabs(cy)}; }
POINT STIEDoublePoint::ToRoundedPOINT() const { return POINT{RoundAway(x), RoundAway(y)}; }

uint64_t GetPointDistanceSqr(const POINT& a, const POINT& b) {
  const int64_t dx = static_cast<int32_t>(a.x - b.x), dy = static_cast<int32_t>(a.y - b.y);
  return static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
}

double GetFactorOfNearestPointOnLine(const STIEDoublePoint& p1, const STIEDoublePoint& p2, const STIEDoublePoint& p,
                                     int segment) {
  const double length = p1.GetDistanceSqrTo(p2);
  if (length == 0.0) return 0.0;
  const double t = ((p.y - p1.y) * (p2.y - p1.y) + (p.x - p1.x) * (p2.x - p1.x)) / length;
  return segment ? std::clamp(t, 0.0, 1.0) : t;
}

STIEDoublePoint GetPointOnLineFromFactor(const STIEDoublePoint& p1, const STIEDoublePoint& p2, const double& t) {
  return {p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y)};
}

STIEDoublePoint GetNearestPointOnLine(const STIEDoublePoint& p1, const STIEDoublePoint& p2, const STIEDoublePoint& p,
                                      int segment, double* factor) {
  const double t = GetFactorOfNearestPointOnLine(p1, p2, p, segment);
  if (factor) *factor = t;
  return GetPointOnLineFromFactor(p1, p2, t);
}

POINT GetNearestPointOnLine(const POINT& p1, const POINT& p2, const POINT& p, int segment, double* factor) {
  const double length = static_cast<double>(GetPointDistanceSqr(p1, p2));
  if (length == 0.0) return p1;
  const int32_t numerator = (p.y - p1.y) * (p2.y - p1.y) + (p.x - p1.x) * (p2.x - p1.x);
  double t = numerator / length;
  if (segment) t = std::clamp(t, 0.0, 1.0);
  if (factor) *factor = t;
  return GetPointOnLineFromFactor(STIEDoublePoint(p1), STIEDoublePoint(p2), t).ToRoundedPOINT();
}

int GetIntersectionPointOfTwoLines(const STIEDoublePoint& a1, const STIEDoublePoint& a2, const STIEDoublePoint& b1,
                                   const STIEDoublePoint& b2, STIEDoublePoint& out) {
  const double A1 = a2.y - a1.y, B1 = a1.x - a2.x, C1 = A1 * a1.x + B1 * a1.y;
  const double A2 = b2.y - b1.y, B2 = b1.x - b2.x, C2 = A2 * b1.x + B2 * b1.y;
  const double d = B2 * A1 - A2 * B1;
  if (d == 0.0 || std::fabs(d) < 1e-7) return 0;
  out = STIEDoublePoint((B2 * C1 - C2 * B1) / d, (A1 * C2 - A2 * C1) / d);
  return 1;
}

int IsConvex(const POINT q[4]) {
  return Convex<int32_t, POINT>(q, [](const POINT& p) { return static_cast<int32_t>(p.x); },
                                [](const POINT& p) { return static_cast<int32_t>(p.y); });
}

int IsConvex(const STIEDoublePoint q[4]) {
  return Convex<double, STIEDoublePoint>(q, [](const STIEDoublePoint& p) { return p.x; },
                                         [](const STIEDoublePoint& p) { return p.y; });
}

double GetAngle(const STIEDoublePoint& p1, const STIEDoublePoint& p2, const STIEDoublePoint& vertex) {
  const STIEDoubleSize u = p1 - vertex, w = p2 - vertex;
  return std::atan2(u.cx * w.cy - u.cy * w.cx, u.cx * w.cx + u.cy * w.cy);
}

STIEDoublePoint GetRotatedPoint(const STIEDoublePoint& centre, const STIEDoublePoint& p, const double& angle) {
  const double c = std::cos(angle), s = std::sin(angle), dx = p.x - centre.x, dy = p.y - centre.y;
  return {centre.x + c * dx - s * dy, centre.y + s * dx + c * dy};
}

int IsPointInside(const POINT q[4], const POINT& p) {
  return Inside(q, p.y, [](const POINT& v) { return static_cast<double>(v.y); },
                [&](const POINT& a, const POINT& b) {
                  const int32_t offset =
                      static_cast<int32_t>((b.x - a.x) * (p.y - a.y)) / static_cast<int32_t>(b.y - a.y);
                  return p.x < a.x + offset;
                });
}

int IsPointInside(const STIEDoublePoint q[4], const STIEDoublePoint& p) {
  return Inside(q, p.y, [](const STIEDoublePoint& v) { return v.y; },
                [&](const STIEDoublePoint& a, const STIEDoublePoint& b) {
                  return p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y);
                });
}

int IsPointInside(const double q[4][2], const double& x, const double& y) {
  STIEDoublePoint corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = STIEDoublePoint(q[i][0], q[i][1]);
  return IsPointInside(corners, STIEDoublePoint(x, y));
}

HRESULT ScaleRectBetweenSizes(const SIZE& from, const SIZE& to, RECT& rect) {
  if (from.cx <= 0 || from.cy <= 0 || to.cx <= 0 || to.cy <= 0) return E_INVALIDARG;
  const float fx = static_cast<float>(to.cx) / static_cast<float>(from.cx);
  const float fy = static_cast<float>(to.cy) / static_cast<float>(from.cy);
  const auto scale = [](LONG edge, float factor) {
    return static_cast<LONG>(static_cast<float>(edge) * factor + 0.5f);
  };
  rect = RECT{scale(rect.left, fx), scale(rect.top, fy), scale(rect.right, fx), scale(rect.bottom, fy)};
  return S_OK;
}
