// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/curves.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vexport::objects {

namespace {

// Works out outline points in whole units for Bezier curves, ellipses, arcs, shaped rectangles,
// stars and polygons. Curves go through one 31-point flattening with a shared weight table; an
// ellipse is four quarter arcs, each turned into a cubic from its start, corner and end. An arc is
// cut out of the finished ellipse outline by two rays from the centre. The lists for arcs and
// rectangles drop neighbouring repeats at the end, so their length varies with the shape.
LONG Round(double v) { return static_cast<LONG>(v + 0.5); }

// (1-t)^3, 3t(1-t)^2, 3t^2(1-t), t^3 for t = k/30, computed once.
const std::array<std::array<double, 31>, 4>& FlattenWeights() {
  // One row per control point, one column per step. At k = 0 only the first row is 1 and at k = 30
  // only the last, so the flattened ends depend on the curve's ends alone.
  static const auto weights = [] {
    std::array<std::array<double, 31>, 4> w{};
    for (int k = 0; k <= 30; ++k) {
      const double t = k / 30.0, u = 1 - t;
      w[0][k] = u * u * u;
      w[1][k] = 3 * t * u * u;
      w[2][k] = 3 * t * t * u;
      w[3][k] = t * t * t;
    }
    return w;
  }();
  return weights;
}

void Flatten(POINT* out, POINT p0, POINT p1, POINT p2, POINT p3) {
  geoFlattenBezier(out, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
}

// Integer halving cuts towards zero: 3 and 4 give 3.
POINT Midpoint(POINT a, POINT b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The quarter arc from s to e about k, flattened into 31 points at out.
void QuarterArc(POINT* out, POINT s, POINT k, POINT e) {
  // Copies, because the conversion overwrites both with the controls while e is still needed as
  // the end of the curve.
  POINT c1 = k, c2 = e;
  geoCornerToBezier(s, &c1, &c2);
  Flatten(out, s, c1, c2, e);
}

double Length(POINT a, POINT b) { return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)); }

// The corner offset of the side from x to y: r along it.
POINT Offset(POINT x, POINT y, int32_t r) {
  const double l = Length(x, y);
  // A side without length has no direction, and dividing by it must be avoided.
  if (l == 0) return {0, 0};
  // In double: the radius times a side of a large shape leaves the 32-bit range.
  const double radius = r;
  // A radius of 50 along a side from (0, 0) to (300, 400), of length 500, gives (30, 40).
  return {static_cast<LONG>(radius * (y.x - x.x) / l), static_cast<LONG>(radius * (y.y - x.y) / l)};
}

POINT Plus(POINT a, POINT b) { return {a.x + b.x, a.y + b.y}; }
POINT Minus(POINT a, POINT b) { return {a.x - b.x, a.y - b.y}; }

void DropRepeats(std::vector<POINT>* points) {
  auto same = [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; };
  // Only neighbours are compared, so a closed list keeps its last point equal to its first unless
  // all its points coincide.
  points->erase(std::unique(points->begin(), points->end(), same), points->end());
}

// n points evenly round c at the distance of `from`, starting towards it; with an inner
// radius, an inner point between each two. Closed by the first point again.
std::vector<POINT> Ring(POINT c, POINT from, int32_t n, const int32_t* inner_percent) {
  if ((c.x == from.x && c.y == from.y) || n <= 0) return {};
  const int32_t rho = static_cast<int32_t>(Length(c, from));
  // The difference points from the vertex back to the centre, so half a turn is taken off to face
  // the vertex: one directly to the right gives pi - pi = 0.
  const double phi0 = std::atan2(static_cast<double>(c.y - from.y), static_cast<double>(c.x - from.x)) - M_PI;
  const double step = 2 * M_PI / n;
  auto at = [&](double angle, int32_t radius) {
    return POINT{c.x + static_cast<LONG>(std::cos(angle) * radius), c.y + static_cast<LONG>(std::sin(angle) * radius)};
  };
  std::vector<POINT> out;
  for (int32_t i = 0; i < n; ++i) {
    out.push_back(at(phi0 + i * step, rho));
    // The inner point lies half a step past the outer one; with 50 percent and an outer radius of
    // 100 its radius is 50.
    if (inner_percent)
      out.push_back(at(phi0 + i * step + step / 2, static_cast<int32_t>(*inner_percent / 100.0 * rho)));
  }
  // Repeats the computed first point rather than the given vertex, which may differ by the cut to
  // whole units. Five star tips thus make 11 points.
  out.push_back(out.front());
  return out;
}

}  // namespace

void geoSplitBezier(POINT* b, POINT p0, POINT p1, POINT p2, POINT p3, POINT* q1, POINT* q2, POINT* r1,
                    POINT* r2, float t) {
  // The points come in by value, so an output may point at the caller's own control point.
  // Coordinates are cut to whole units, not rounded. With x values 0, 0, 100, 100 and t = 0.5 the
  // results are q1 = 0, q2 = 25, b = 50, r1 = 75 and r2 = 100.
  const float u = 1 - t;
  auto mix2 = [](float a, POINT pa, float c, POINT pc) {
    return POINT{static_cast<LONG>(a * pa.x + c * pc.x), static_cast<LONG>(a * pa.y + c * pc.y)};
  };
  auto mix3 = [](float a, POINT pa, float c, POINT pc, float d, POINT pd) {
    return POINT{static_cast<LONG>(a * pa.x + c * pc.x + d * pd.x), static_cast<LONG>(a * pa.y + c * pc.y + d * pd.y)};
  };
  *q1 = mix2(u, p0, t, p1);
  *q2 = mix3(u * u, p0, 2 * t * u, p1, t * t, p2);
  *r1 = mix3(u * u, p1, 2 * t * u, p2, t * t, p3);
  *r2 = mix2(u, p2, t, p3);
  const float w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
  *b = POINT{static_cast<LONG>(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x),
             static_cast<LONG>(w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y)};
}

void geoFlattenBezier(POINT out[31], int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t x3, int32_t y3) {
  const auto& w = FlattenWeights();
  // Both ends are included, so 31 points bound 30 chords.
  for (int k = 0; k <= 30; ++k) {
    out[k] = {Round(w[0][k] * x0 + w[1][k] * x1 + w[2][k] * x2 + w[3][k] * x3),
              Round(w[0][k] * y0 + w[1][k] * y1 + w[2][k] * y2 + w[3][k] * y3)};
  }
}

void geoCornerToBezier(POINT start, POINT* corner, POINT* end) {
  // Kept because the corner is overwritten first, while the new end still needs the old one. From
  // (0, 0) about (1000, 0) to (1000, 1000), the corner becomes (555, 0) and the end (1000, 445).
  const POINT k = *corner;
  *corner = {Round(start.x + kQuarterArc * (k.x - start.x)), Round(start.y + kQuarterArc * (k.y - start.y))};
  *end = {Round(end->x + kQuarterArc * (k.x - end->x)), Round(end->y + kQuarterArc * (k.y - end->y))};
}

void geoCornerToBezierPts(POINT start, POINT* corner, POINT* end, POINT* kept_end) {
  *kept_end = *end;
  // The end has to be saved before this call, which turns it into a control.
  geoCornerToBezier(start, corner, end);
}

void geoEllipseQuarters(POINT c0, POINT c1, POINT c2, POINT c3, POINT quarters[4][4]) {
  const POINT c[4] = {c0, c1, c2, c3};
  for (int j = 0; j < 4; ++j) {
    // Quarter j turns round corner j + 1, and quarter 3 ends where quarter 0 starts. In the square
    // (0, 0), (100, 0), (100, 100), (0, 100) the first one runs from (50, 0) round (100, 0) to
    // (100, 50).
    const POINT s = Midpoint(c[j], c[(j + 1) % 4]), k = c[(j + 1) % 4], e = Midpoint(c[(j + 1) % 4], c[(j + 2) % 4]);
    POINT c1_ = k, c2_ = e;
    geoCornerToBezier(s, &c1_, &c2_);
    quarters[j][0] = s;
    quarters[j][1] = c1_;
    quarters[j][2] = c2_;
    quarters[j][3] = e;
  }
}

void geoEllipsePoints(POINT c0, POINT c1, POINT c2, POINT c3, POINT* out) {
  POINT quarters[4][4];
  geoEllipseQuarters(c0, c1, c2, c3, quarters);
  // The stride is 30 for 31 points, so each quarter writes its first point over the last of the
  // one before; out needs room for 4 * 30 + 1 = 121.
  for (int j = 0; j < 4; ++j) Flatten(out + 30 * j, quarters[j][0], quarters[j][1], quarters[j][2], quarters[j][3]);
}

std::vector<POINT> geoEllipsePointsNew(POINT c0, POINT c1, POINT c2, POINT c3) {
  std::vector<POINT> out(121);
  geoEllipsePoints(c0, c1, c2, c3, out.data());
  return out;
}

void geoQuadToCubic(POINT p0, POINT* q, POINT* c2, POINT p3) {
  // Kept because q is overwritten before c2 is worked out from it. The values 0, 30, 60 give the
  // controls 20 and 40.
  const POINT control = *q;
  *q = {(2 * control.x + p0.x) / 3, (2 * control.y + p0.y) / 3};
  *c2 = {(2 * control.x + p3.x) / 3, (2 * control.y + p3.y) / 3};
}

int32_t geoIntersectRayBezier(POINT p0, POINT p1, POINT p2, POINT p3, POINT* q1, POINT* q2, POINT* r1, POINT* r2,
                              POINT* hit, float angle, POINT origin) {
  // Four times the closed control polygon reaches past every point of the curve.
  const double reach = 4 * (Length(p0, p1) + Length(p1, p2) + Length(p2, p3) + Length(p3, p0));
  const double theta = angle * 0.017453292519943295;
  // The sine is subtracted because y grows down the page, so positive angles turn anticlockwise.
  const POINT far{origin.x + static_cast<LONG>(std::cos(theta) * reach),
                  origin.y - static_cast<LONG>(std::sin(theta) * reach)};
  POINT points[31];
  Flatten(points, p0, p1, p2, p3);
  // Chords are tried in curve order, so with several crossings the one earliest on the curve wins,
  // not the one nearest the origin.
  for (int k = 0; k <= 28; ++k) {
    POINT crossing;
    if (!geoIntersectSegments(origin, far, points[k], points[k + 1], &crossing)) continue;
    POINT b;
    // The split is at the chord's start, not at the crossing: chord 15 splits at t = 0.5. The
    // split point itself is dropped.
    geoSplitBezier(&b, p0, p1, p2, p3, q1, q2, r1, r2, k / 30.0f);
    *hit = crossing;
    return 1;
  }
  // On a miss none of the outputs has been written.
  return 0;
}

namespace {

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

}  // namespace

POINT geoQuadCentre(POINT c0, POINT c1, POINT c2, POINT c3) {
  // Halving first keeps the sum within 32 bits, at the price of a unit when both are odd: 3 and 5
  // give 3.
  auto half_sum = [](POINT a, POINT b) { return POINT{a.x / 2 + b.x / 2, a.y / 2 + b.y / 2}; };
  const POINT m01 = half_sum(c0, c1), m12 = half_sum(c1, c2), m23 = half_sum(c2, c3), m30 = half_sum(c3, c0);
  POINT z;
  if (geoIntersectSegments(m01, m23, m12, m30, &z)) return z;
  return {m12.x / 2 + m01.x / 2, m12.y / 2 + m01.y / 2};
}

namespace {

// The first chord of the closed list that the ray from z to `to` meets: its index
// and the crossing, or -1.
int FirstChordMet(const std::vector<POINT>& ring, POINT z, POINT to, POINT* crossing) {
  // Written as i + 1 < size so that an empty list ends at once instead of wrapping below zero.
  for (size_t i = 0; i + 1 < ring.size(); ++i)
    if (geoIntersectSegments(z, to, ring[i], ring[i + 1], crossing)) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::vector<POINT> geoArcPoints(POINT c0, POINT c1, POINT c2, POINT c3, uint32_t start, uint32_t end, bool pie) {
  std::vector<POINT> ellipse = geoEllipsePointsNew(c0, c1, c2, c3);
  // Removes chords of no length, which small ellipses get from rounding, before the chords are met
  // with the rays.
  DropRepeats(&ellipse);
  const int n = static_cast<int>(ellipse.size());
  // Past this check n - 1 is at least 1, so it can serve as a modulus below.
  if (n < 2 || start % 360 == end % 360) return ellipse;

  const POINT z = geoQuadCentre(c0, c1, c2, c3);
  const double reach = static_cast<LONG>(Length(c0, c1) + Length(c1, c2) + Length(c2, c3) + Length(c3, c0));
  auto ray_end = [&](uint32_t degrees) {
    // The angle is mirrored because y grows downwards: 90 becomes 270, whose sine of -1 points up
    // the page. The outer modulo brings 360 back to 0.
    const double sigma = ((360 - degrees % 360) % 360) * M_PI / 180;
    return POINT{z.x + static_cast<LONG>(std::cos(sigma) * reach), z.y + static_cast<LONG>(std::sin(sigma) * reach)};
  };
  POINT first;
  const int i = FirstChordMet(ellipse, z, ray_end(start), &first);
  if (i < 0) return ellipse;
  const POINT end_ray = ray_end(end);

  // The last point repeats the first: the walk wraps round the n - 1 distinct ones.
  auto next = [n](int j) { return (j + 1) % (n - 1); };
  // The walk starts at the far end of the chord that was hit; with n = 121, a hit on chord 119
  // goes on at point 0.
  int j = (i + 1) % (n - 1);
  // A crossing exactly on that point would otherwise stand in the list twice.
  if (Same(ellipse[j], first)) j = next(j);
  std::vector<POINT> arc{first, ellipse[j]};
  constexpr size_t kMost = 120;
  for (int chord = 0; chord < 119; ++chord) {
    POINT crossing;
    // j stays at most n - 2, so j + 1 is a valid index, at the furthest that of the closing
    // repeat.
    if (geoIntersectSegments(z, end_ray, ellipse[j], ellipse[j + 1], &crossing)) {
      arc.push_back(crossing);
      if (pie) arc.push_back(z), arc.push_back(first);
      // Checked again because the crossing and the two pie points can lift a list of 119 to 122.
      if (arc.size() > kMost) return ellipse;
      DropRepeats(&arc);
      return arc;
    }
    j = next(j);
    arc.push_back(ellipse[j]);
    if (arc.size() >= kMost) break;
  }
  return ellipse;  // the arc did not close within the points an arc may hold
}

void geoCornerOffsets(const POINT c[4], int32_t* kind, int32_t* r, POINT offsets[4]) {
  // Both kind and radius are changed for the caller, who has to use the new values from here on.
  if (*r == 0) *kind = 1;
  if (*kind != 1) {
    // Half of each side at most, so the cuts from its two ends cannot pass each other: sides of
    // 100 and 60 limit the radius to 30.
    for (int i = 0; i < 4; ++i) *r = std::min(*r, static_cast<int32_t>(Length(c[i], c[(i + 1) % 4])) / 2);
  }
  for (int i = 0; i < 4; ++i) offsets[i] = Offset(c[i], c[(i + 1) % 4], *r);
}

std::vector<POINT> geoRectOutline(POINT c0, POINT c1, POINT c2, POINT c3, int32_t kind, int32_t r) {
  const POINT c[4] = {c0, c1, c2, c3};
  POINT o[4];
  // Has to come before the switch, since a radius of 0 turns any kind into the plain one.
  geoCornerOffsets(c, &kind, &r, o);

  std::vector<POINT> out;
  switch (kind) {
    case 1: out = {c0, c1, c2, c3, c0}; break;
    case 2:
    case 3: {
      // One starting point and four arcs of 31 points each: 1 + 4 * 31 = 125.
      out.assign(125, POINT{0, 0});
      out[0] = Plus(c0, o[0]);
      for (int j = 0; j < 4; ++j) {
        const int corner = (j + 1) % 4;
        const POINT in = o[j], leaving = o[corner];
        const POINT s = Minus(c[corner], in), e = Plus(c[corner], leaving);
        // The round corner bends about the real corner, the cove about the point opposite it,
        // inside the shape. For corner (100, 0) of a square of side 100 and radius 20, the arc
        // runs from (80, 0) to (100, 20) about (100, 0) or (80, 20).
        const POINT k = kind == 2 ? c[corner] : Plus(Minus(c[corner], in), leaving);
        QuarterArc(out.data() + 1 + 31 * j, s, k, e);
      }
      // Makes the list close exactly, whatever the rounding of the last arc gave.
      out[124] = out[0];
      break;
    }
    case 4:
      out = {Plus(c0, o[0]), Minus(c1, o[0]), Plus(c1, o[1]), Minus(c2, o[1]), Plus(c2, o[2]),
             Minus(c3, o[2]), Plus(c3, o[3]), Minus(c0, o[3]), Plus(c0, o[0])};
      break;
    default: return {};
  }
  // At the largest radius two neighbouring cuts meet in the middle of a side and leave the same
  // point twice.
  DropRepeats(&out);
  return out;
}

std::vector<POINT> geoStarPoints(POINT centre, POINT tip, int32_t n, int32_t inner_percent) {
  return Ring(centre, tip, n, &inner_percent);
}

// The null percentage is what leaves out the inner points.
std::vector<POINT> geoPolygonPoints(POINT centre, POINT vertex, int32_t n) { return Ring(centre, vertex, n, nullptr); }

}  // namespace vexport::objects
