// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/shape_outlines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kba/vector/geometry/line_geometry.h"

namespace {

// Builds outlines inside a frame given by four corner points in order around it: a rectangle with
// plain or shaped corners, or an ellipse, pie or open arc. Everything is derived from the corners
// by midpoints and steps along the sides, so the frame may be turned or skewed. Points and their
// kinds are collected in a Builder, whose Make copies them into a new one-line record for the
// caller. Curves are cubics whose inner points are placed with kArcConstant.
struct D {
  double x, y;
};

// Adds a half and cuts toward zero: 2.5 gives 3, and -2.5 gives -2.
LONG Rounded(double v) { return static_cast<LONG>(v + 0.5); }
// Integer division cuts toward zero, so the middle of 3 and 4 is 3.
POINT Midpoint(const POINT& a, const POINT& b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }
double Length(const POINT& a, const POINT& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// The unit direction from a to b, times c, each coordinate rounded.
POINT Offset(const POINT& a, const POINT& b, double c) {
  const double length = Length(a, b);
  // Coinciding points have no direction; a zero offset avoids dividing by zero. Otherwise, from
  // (0, 0) to (30, 40) with c = 10, the length is 50 and the offset (6, 8).
  if (length == 0) return POINT{0, 0};
  return POINT{Rounded(c * (b.x - a.x) / length), Rounded(c * (b.y - a.y) / length)};
}

POINT Plus(const POINT& a, const POINT& b) { return POINT{a.x + b.x, a.y + b.y}; }
POINT Minus(const POINT& a, const POINT& b) { return POINT{a.x - b.x, a.y - b.y}; }

// A point a fraction k (single precision) of the way from a to v, rounded.
POINT Toward(const POINT& a, const POINT& v, float k) {
  return POINT{Rounded(a.x + k * static_cast<float>(v.x - a.x)), Rounded(a.y + k * static_cast<float>(v.y - a.y))};
}
POINT Scaled(const POINT& offset, float k) {
  return POINT{Rounded(k * static_cast<float>(offset.x)), Rounded(k * static_cast<float>(offset.y))};
}

// Each point is added with the kind of the segment that starts there, so the caller must see that
// the last one has the end kind. Both vectors grow together.
struct Builder {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  void Add(POINT p, int32_t kind) {
    points.push_back(p);
    kinds.push_back(kind);
  }
  tagMEGAPPLINE_RT* Make(uint32_t flags) const {
    auto* line = new tagMEGAPLINE_RT[1];  // the line array, as every poly-polyline's
    *line = tagMEGAPLINE_RT{new POINT[points.size()], new int32_t[kinds.size()], static_cast<int32_t>(points.size()),
                            flags};
    std::copy(points.begin(), points.end(), line->points);
    std::copy(kinds.begin(), kinds.end(), line->kinds);
    return new tagMEGAPPLINE_RT{line, 1};
  }
};

// A quarter arc's four points from a to b around the corner v.
struct Arc {
  POINT p[4];
};
// The sides through `v` are the tangents at `a` and `b`, so both inner points lie on them, the
// given fraction of the way to the corner.
Arc QuarterArc(const POINT& a, const POINT& v, const POINT& b) {
  return Arc{{a, Toward(a, v, kArcConstant), Toward(b, v, kArcConstant), b}};
}

D Lerp(D a, D b, double t) { return D{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The part of the cubic from `from` to `to` (parameters), by de Casteljau's subdivision.
Arc Part(const Arc& arc, double from, double to) {
  // The subdivision works in doubles, so rounding happens only once, at the end.
  D q[4];
  for (int i = 0; i < 4; ++i) q[i] = D{static_cast<double>(arc.p[i].x), static_cast<double>(arc.p[i].y)};
  auto split_after = [](D* c, double t) {  // keeps the part after t
    const D ab = Lerp(c[0], c[1], t), bc = Lerp(c[1], c[2], t), cd = Lerp(c[2], c[3], t);
    const D abc = Lerp(ab, bc, t), bcd = Lerp(bc, cd, t), m = Lerp(abc, bcd, t);
    c[0] = m, c[1] = bcd, c[2] = cd;
  };
  auto split_before = [](D* c, double t) {  // keeps the part before t
    const D ab = Lerp(c[0], c[1], t), bc = Lerp(c[1], c[2], t), cd = Lerp(c[2], c[3], t);
    const D abc = Lerp(ab, bc, t), bcd = Lerp(bc, cd, t), m = Lerp(abc, bcd, t);
    c[1] = ab, c[2] = abc, c[3] = m;
  };
  if (from > 0) split_after(q, from);
  // After the first cut the remaining curve runs from 0 to 1 again, so `to` must be rescaled: 0.25
  // to 0.75 becomes a cut at 0.5 / 0.75, two thirds. `from` must stay below 1.
  if (to < 1) split_before(q, (to - from) / (1 - from));
  Arc out;
  for (int i = 0; i < 4; ++i) out.p[i] = POINT{Rounded(q[i].x), Rounded(q[i].y)};
  return out;
}

// Leaves out the arc's last point, because the next arc starts there. After the final arc the
// caller has to add it.
void EmitArc(Builder& b, const Arc& arc) {
  b.Add(arc.p[0], kKindCubic);
  b.Add(arc.p[1], kKindCubicControl1);
  b.Add(arc.p[2], kKindCubicControl2);
}

int WholeDegrees(float radians) {
  // A full turn of 6.2832 becomes 360 and then 0. The remainder keeps the sign of a negative
  // angle, hence the correction below.
  int degrees = static_cast<int>(static_cast<double>(radians) * 57.29577951308232 + 0.5) % 360;
  return degrees < 0 ? degrees + 360 : degrees;
}

}  // namespace

bool FrameCentre(const POINT& p1, const POINT& p2, const POINT& p3, const POINT& p4, POINT& centre) {
  // The centre is where the lines joining the middles of opposite sides cross. Both coordinates at
  // the largest 32-bit value are taken to mean that there is no crossing.
  GetIntersect(Midpoint(p1, p2), Midpoint(p3, p4), Midpoint(p2, p3), Midpoint(p1, p4), centre);
  return centre.x != 2147483647 || centre.y != 2147483647;
}

tagMEGAPPLINE_RT* CreateMegaPPLineAsRectangle(const POINT* p1, const POINT* p2, const POINT* p3, const POINT* p4,
                                              unsigned corner, float radius) {
  const POINT v[4] = {*p1, *p2, *p3, *p4};
  Builder b;
  // Style 1, unknown styles and a zero radius all give the plain outline: four corners and the
  // first one repeated.
  if (radius == 0 || corner == 1 || corner < 1 || corner > 4) {
    for (const POINT& p : v) b.Add(p, kKindLine);
    b.Add(v[0], kKindEnd);
    return b.Make(1);
  }
  // The radius is a fraction of half the shortest side, so at 1 the cuts on that side meet in its
  // middle. Sides of 100 and 60 with radius 0.5 give c = 15.
  const double shortest = std::min({Length(v[0], v[1]), Length(v[1], v[2]), Length(v[2], v[3]), Length(v[3], v[0])}) / 2;
  const double c = radius * shortest;
  const POINT start = Plus(v[0], Offset(v[0], v[1], c));
  b.Add(start, kKindLine);
  for (int i = 1; i <= 4; ++i) {
    const POINT& corner_point = v[i % 4];
    const POINT in = Offset(v[i - 1], corner_point, c), out = Offset(corner_point, v[(i + 1) % 4], c);
    // The side is left c before the corner and the next one joined c behind it. The last corner
    // reuses `start`, so that rounding cannot keep the outline from closing exactly.
    const POINT a = Minus(corner_point, in), after = i == 4 ? start : Plus(corner_point, out);
    if (corner == 4) {
      // Style 4 cuts the corner off with a straight line.
      b.Add(a, kKindLine);
    } else {
      b.Add(a, kKindCubic);
      if (corner == 2) {
        // Style 2 pulls the inner points toward the corner, which rounds it outward.
        b.Add(Toward(a, corner_point, kArcConstant), kKindCubicControl1);
        b.Add(Toward(after, corner_point, kArcConstant), kKindCubicControl2);
      } else {
        // The remaining style, 3, steps parallel to the opposite side instead, which scoops the
        // corner inward.
        b.Add(Plus(a, Scaled(out, kArcConstant)), kKindCubicControl1);
        b.Add(Minus(after, Scaled(in, kArcConstant)), kKindCubicControl2);
      }
    }
    b.Add(after, i == 4 ? kKindEnd : kKindLine);
  }
  return b.Make(1);
}

tagMEGAPPLINE_RT* CreateMegaPPLineAsCircle(const POINT* p1, const POINT* p2, const POINT* p3, const POINT* p4,
                                           float start, float end, int open) {
  // Angle 0 is at the middle of side p2-p3, and angles grow toward the middle of p1-p2. Each
  // quarter arc bends around the corner between its two middles.
  const POINT q[4] = {Midpoint(*p2, *p3), Midpoint(*p1, *p2), Midpoint(*p1, *p4), Midpoint(*p3, *p4)};
  const Arc arcs[4] = {QuarterArc(q[0], *p2, q[1]), QuarterArc(q[1], *p1, q[2]), QuarterArc(q[2], *p4, q[3]),
                       QuarterArc(q[3], *p3, q[0])};
  POINT centre{};
  const bool has_centre = FrameCentre(*p1, *p2, *p3, *p4, centre);
  // A centre within one unit of a side's middle means the frame is almost flat, so the whole
  // outline is drawn instead of a part.
  const bool at_a_side = std::any_of(q, q + 4, [&](const POINT& m) {
    return std::abs(m.x - centre.x) <= 1 && std::abs(m.y - centre.y) <= 1;
  });
  const int from = WholeDegrees(start), to = WholeDegrees(end);
  Builder b;
  if (from == to || !has_centre || at_a_side) {
    for (const Arc& arc : arcs) EmitArc(b, arc);
    b.Add(q[0], kKindEnd);
    return b.Make(1);
  }
  const int start_quarter = from / 90;
  // An end on a multiple of 90 belongs to the quarter it completes: 180 is quarter 1 with fraction
  // 1, not quarter 2 with fraction 0. An end of 0 remains quarter 0 with fraction 0.
  const int end_quarter = to <= 90 ? 0 : to <= 180 ? 1 : to <= 270 ? 2 : 3;
  const double start_fraction = (from % 90) / 90.0;
  const double end_fraction = to != 0 && to % 90 == 0 ? 1 : (to % 90) / 90.0;
  POINT final_point{};
  if (start_quarter == end_quarter && from < to) {
    const Arc arc = Part(arcs[start_quarter], start_fraction, end_fraction);
    EmitArc(b, arc);
    final_point = arc.p[3];
  } else {
    // The sweep passes at least one quarter boundary. From 60 to 30 it takes the rest of quarter
    // 0, then quarters 1, 2 and 3 whole, then the first third of quarter 0.
    EmitArc(b, Part(arcs[start_quarter], start_fraction, 1));
    for (int quarter = (start_quarter + 1) % 4; quarter != end_quarter; quarter = (quarter + 1) % 4) {
      EmitArc(b, arcs[quarter]);
    }
    if (end_fraction != 0) {
      const Arc arc = Part(arcs[end_quarter], 0, end_fraction);
      EmitArc(b, arc);
      final_point = arc.p[3];
    } else {
      // An end at angle 0 adds no piece of its own; the outline stops where quarter 0 begins.
      final_point = arcs[end_quarter].p[0];
    }
  }
  b.Add(final_point, kKindLine);
  if (!open) {
    // A pie goes from the arc's end to the centre and back to the first point.
    b.Add(centre, kKindLine);
    b.Add(b.points.front(), kKindEnd);
  }
  // For an open arc this turns the final point's line kind into the end kind; a pie already ends
  // with it.
  b.kinds.back() = kKindEnd;
  return b.Make(open ? 0 : 1);
}
