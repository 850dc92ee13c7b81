// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/point_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "kba/vector/geometry/curve_fitting.h"
#include "kba/vector/geometry/flattening.h"
#include "kba/vector/geometry/line_geometry.h"
#include "kba/vector/geometry/shape_outlines.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// For non-negative values a half goes up, so 2.5 gives 3. The sum must fit in a LONG, because
// converting a larger double is undefined.
LONG Rounded(double v) { return static_cast<LONG>(v + 0.5); }
bool Same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
// The differences are taken in double, so coordinates at opposite ends of the integer range cannot
// overflow the subtraction.
double Distance(const POINT& a, const POINT& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// The segment test: strictly inside the grown box, then the distance from the line below the
// tolerance, the cross product in 64 bits so that no difference can overflow it.
bool HitsSegment(const POINT& a, const POINT& b, const POINT& p, int tolerance) {
  // Widened so that growing the box near the limits of a 32-bit coordinate cannot wrap.
  const int64_t t = tolerance;
  if (!(p.x > std::min(a.x, b.x) - t && p.x < std::max(a.x, b.x) + t)) return false;
  if (!(p.y > std::min(a.y, b.y) - t && p.y < std::max(a.y, b.y) + t)) return false;
  const int64_t cross = (int64_t{b.y} - a.y) * (int64_t{p.x} - a.x) + (int64_t{a.x} - b.x) * (int64_t{p.y} - a.y);
  // The distance from the line is |cross| / length; multiplying instead of dividing means a
  // segment of no length compares 0 > 0 and misses. For (0,0)-(10,0), point (5,2) and tolerance 3,
  // the cross product is -20 and 10 * 3 = 30 exceeds 20: a hit. A tolerance of 0 therefore hits
  // nothing, not even a point on the segment.
  return Distance(a, b) * tolerance > std::fabs(static_cast<double>(cross));
}

// Row i holds the four Bernstein weights of a cubic at t = i/30, one for each control point. Row
// 15 is 0.125, 0.375, 0.375, 0.125.
struct Weights {
  double w[31][4];
};
// The table is built on the first call and only read afterwards; initialization of a local static
// is thread-safe in C++.
const Weights& Thirtieths() {
  static const Weights weights = [] {
    Weights built{};
    for (int i = 0; i <= 30; ++i) {
      const double t = i / 30.0, u = 1 - t;
      built.w[i][0] = u * u * u;
      built.w[i][1] = 3 * t * u * u;
      built.w[i][2] = 3 * t * t * u;
      built.w[i][3] = t * t * t;
    }
    return built;
  }();
  return weights;
}

// The point on a boundary edge counts as inside.
bool OnEdge(const POINT& a, const POINT& b, const POINT& p) {
  // The box is tested first because the cross product below is also zero for points on the line
  // beyond either end.
  if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x) || p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y)) {
    return false;
  }
  // An exact integer comparison, without tolerance: both sides are equal only when the point is
  // collinear with the edge.
  return static_cast<__int128>(int64_t{b.x} - a.x) * (int64_t{p.y} - a.y) ==
         static_cast<__int128>(int64_t{b.y} - a.y) * (int64_t{p.x} - a.x);
}

}  // namespace

int IsOnPoint(const POINT& p, const POINT& q, int tolerance) { return IsOnPoint(p.x, p.y, q.x, q.y, tolerance); }

int IsOnPoint(int x1, int y1, int x2, int y2, int tolerance) {
  // Subtracting in 64 bits keeps extreme coordinates from overflowing. The limit itself counts, so
  // tolerance 0 still accepts equal points, unlike the strict segment test.
  return std::llabs(int64_t{x1} - x2) <= tolerance && std::llabs(int64_t{y1} - y2) <= tolerance ? 1 : 0;
}

int IsOnLine(const POINT& a, const POINT& b, const POINT& p, int tolerance, POINT* nearest) {
  if (!HitsSegment(a, b, p, tolerance)) return 0;
  // The projection is onto the endless line and is not held to the segment. For (0,0)-(10,0),
  // point (12,1) and tolerance 3 there is a hit, and the nearest point is (12,0), past the end. On
  // a miss the output is left untouched.
  if (nearest) ToLine(a, b, p, *nearest);
  return 1;
}

// Stops at the first segment hit. No edge joins the last point to the first, so a closed outline
// must repeat its first point; fewer than two points give 0.
int mrIsOnPolyLine(const POINT* points, int count, const POINT& p, int tolerance) {
  if (!points) return 0;
  for (int i = 0; i + 1 < count; ++i) {
    if (HitsSegment(points[i], points[i + 1], p, tolerance)) return 1;
  }
  return 0;
}

// The output may be the same object as p, but not a or b, which are still read after it is
// written. Slanted lines are solved for y first and x follows from the slope. With a = (0,0), b =
// (10,5), p = (5,10), y = 500 / 125 = 4 and x = 4 * 10 / 5 = 8.
void ToLine(const POINT& a, const POINT& b, const POINT& p, POINT& out) {
  out = p;
  if (a.x != b.x && a.y != b.y) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double y = (a.y * dx * dx + (static_cast<double>(p.x) - a.x) * dx * dy + p.y * dy * dy) / (dx * dx + dy * dy);
    out.y = Rounded(y);
    // Uses the unrounded y, so the rounding error of out.y is not multiplied by dx / dy.
    out.x = Rounded((y - a.y) * dx / dy + a.x);
    return;
  }
  // Lines parallel to an axis replace one coordinate and keep the other from p, which avoids
  // dividing by a zero dy. Equal endpoints fall under the second test and are treated as a
  // vertical line.
  if (a.y == b.y && a.x != b.x) out.y = b.y;
  if (a.x == b.x) out.x = b.x;
}

// Works by the same steps as ToLine, computing in double and narrowing to float only when storing,
// with no rounding to whole units.
void ProjectToLineF(const tagFPOINT& a, const tagFPOINT& b, const tagFPOINT& p, tagFPOINT& out) {
  out = p;
  if (a.x != b.x && a.y != b.y) {
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double y = (a.y * dx * dx + (static_cast<double>(p.x) - a.x) * dx * dy + p.y * dy * dy) / (dx * dx + dy * dy);
    out.y = static_cast<float>(y);
    out.x = static_cast<float>((y - a.y) * dx / dy + a.x);
    return;
  }
  if (a.y == b.y && a.x != b.x) out.y = b.y;
  if (a.x == b.x) out.x = b.x;
}

float GetAngleRadF(const tagFPOINT& a, const tagFPOINT& b) {
  if (a.x == b.x && a.y == b.y) return 0;
  // The swapped atan2 arguments and the added quarter turn put 0 at +x. A direction toward -y
  // gives atan2(0, positive) = 0, hence π/2.
  double angle = std::atan2(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y) + std::numbers::pi / 2;
  // Only directions with both x and y growing come out negative. From (0,0) to (1,1), atan2 gives
  // -3π/4, the quarter turn makes it -π/4, and the full turn brings it to 7π/4.
  if (a.x < b.x && a.y < b.y) angle += 2 * std::numbers::pi;
  return static_cast<float>(angle);
}

float mrGetAngleRad(const POINT& a, const POINT& b) {
  return GetAngleRadF(tagFPOINT{static_cast<float>(a.x), static_cast<float>(a.y)},
                      tagFPOINT{static_cast<float>(b.x), static_cast<float>(b.y)});
}

// Rounding can reach 360: an angle of 359.7 degrees gives 360, not 0, so the range includes both
// ends.
int mrGetIAngle(const POINT& a, const POINT& b) { return Rounded(mrGetAngleRad(a, b) * kDegreesPerRadian); }

// The cross product of AB and BC: positive when the path turns from +x toward +y, zero when the
// points are collinear or B equals a neighbour. For (0,0), (1,0), (1,1) it is 1.
double DetectSide(const POINT& a, const POINT& b, const POINT& c) {
  return static_cast<double>(int64_t{c.y} - b.y) * static_cast<double>(int64_t{b.x} - a.x) -
         static_cast<double>(int64_t{b.y} - a.y) * static_cast<double>(int64_t{c.x} - b.x);
}

int PointInPolygon(const POINT* points, int count, const POINT& p) {
  if (!points || count < 1) return 0;
  int crossings = 0;
  for (int j = 0; j < count; ++j) {
    // For j = 0 this is the last point, so the polygon closes by itself. Repeating the first point
    // at the end is harmless: the extra edge has no height and is never counted.
    const POINT& from = points[(j + count - 1) % count];
    const POINT& to = points[j];
    // Boundary points are settled here, so the crossing count below only has to decide points
    // strictly off the edges.
    if (OnEdge(from, to, p)) return 1;
    // An edge counts when it spans the point's height (its upper end included, its lower end
    // not, so that a vertex level with the point counts once or not at all) and crosses it to
    // the right.
    if ((from.y > p.y) == (to.y > p.y)) continue;
    // Differences of 33 bits make products of 66: the turn is taken in 128 bits.
    const __int128 h = static_cast<__int128>(int64_t{to.x} - from.x) * (int64_t{p.y} - from.y) +
                       static_cast<__int128>(int64_t{to.y} - from.y) * (int64_t{from.x} - p.x);
    // The sign of h together with the edge's direction tells whether the edge passes to the right
    // of the point. In the square (0,0), (10,0), (10,10), (0,10) with p = (5,5), the right edge
    // rises with h = 50 and counts; the left edge falls with h = 50 and does not. One crossing
    // means inside.
    if ((h > 0 && to.y > from.y) || (h < 0 && to.y < from.y)) ++crossings;
  }
  // This is the even-odd rule, so an area that a self-crossing polygon winds round twice counts as
  // outside.
  return crossings % 2;
}

int IsInside4P(const POINT& q0, const POINT& q1, const POINT& q2, const POINT& q3, const POINT& p) {
  // The corners must follow one another round the outline; given in a crossed order they form a
  // bow tie and the answer changes.
  const POINT quad[4] = {q0, q1, q2, q3};
  return PointInPolygon(quad, 4, p);
}

int IsInside3P(const POINT& q0, const POINT& q1, const POINT& q2, const POINT& p) {
  const POINT triangle[3] = {q0, q1, q2};
  return PointInPolygon(triangle, 3, p);
}

void DragBezier(POINT& c1, POINT& c2, float t, const POINT& delta) {
  const double s = t;
  // The factors split the move between both control points so that 3t(1-t)²·g1 + 3t²(1-t)·g2 = 1,
  // which carries the curve point by delta, apart from rounding. At t = 0.5 both are 4/3, and
  // 0.375 * 4/3 * 2 = 1. Near an end the closer control point takes most of the move. A t of 0 or
  // 1 would divide by zero.
  const double g1 = (3 * s + 6 * s * s + 1) * (1 - s) / (3 * s);
  const double g2 = (6 * s * s - 15 * s + 10) * s / (3 * (1 - s));
  c1 = POINT{c1.x + Rounded(delta.x * g1), c1.y + Rounded(delta.y * g1)};
  c2 = POINT{c2.x + Rounded(delta.x * g2), c2.y + Rounded(delta.y * g2)};
}

POINT BreakBezier(const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3, POINT& a, POINT& b, POINT& c,
                  POINT& d, double t) {
  const double u = 1 - t;
  // Each output is weighted straight from the original control points and rounded once, so no
  // rounded intermediate feeds another. Consequently a, b, c and d must not refer to the inputs,
  // which are read again after the first is written.
  const auto mix = [](double w0, const POINT& q0, double w1, const POINT& q1, double w2, const POINT& q2, double w3,
                      const POINT& q3) {
    return POINT{Rounded(w0 * q0.x + w1 * q1.x + w2 * q2.x + w3 * q3.x), Rounded(w0 * q0.y + w1 * q1.y + w2 * q2.y + w3 * q3.y)};
  };
  a = mix(u, p0, t, p1, 0, p2, 0, p3);
  b = mix(u * u, p0, 2 * t * u, p1, t * t, p2, 0, p3);
  c = mix(0, p0, u * u, p1, 2 * t * u, p2, t * t, p3);
  d = mix(0, p0, 0, p1, u, p2, t, p3);
  return mix(u * u * u, p0, 3 * t * u * u, p1, 3 * t * t * u, p2, t * t * t, p3);
}

POINT* SplitBezierEven(const POINT* points, int k) {
  if (!points || k < 0) return nullptr;
  // Each cut adds three points to the initial four, so k = 0 yields a plain copy. The caller owns
  // the array and releases it with delete[].
  auto* out = new POINT[3 * static_cast<size_t>(k) + 4];
  POINT rest[4] = {points[0], points[1], points[2], points[3]};
  out[0] = rest[0];
  int n = 1;
  for (int i = 0; i < k; ++i) {
    POINT a, b, c, d;
    // The parameter is relative to what remains of the curve, so it grows with each cut. For k = 2
    // it is 1/3 of the whole, then 1/2 of the remaining two thirds, which makes three equal parts.
    const POINT s = BreakBezier(rest[0], rest[1], rest[2], rest[3], a, b, c, d, 1.0 / (k + 1 - i));
    out[n++] = a, out[n++] = b, out[n++] = s;
    // The remainder becomes the right half of the split; rest[3] stays, since that half still ends
    // at the original last point.
    rest[0] = s, rest[1] = c, rest[2] = d;
  }
  out[n++] = rest[1], out[n++] = rest[2], out[n++] = rest[3];
  return out;
}

// The caller provides room for 31 points. Both ends are included, so consecutive curves written 30
// entries apart share their joint.
void FlattenBezier31(POINT* out, const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3) {
  const Weights& weights = Thirtieths();
  for (int i = 0; i <= 30; ++i) {
    const double* w = weights.w[i];
    out[i] = POINT{Rounded(w[0] * p0.x + w[1] * p1.x + w[2] * p2.x + w[3] * p3.x),
                   Rounded(w[0] * p0.y + w[1] * p1.y + w[2] * p2.y + w[3] * p3.y)};
  }
}

void EllipseInQuad(const POINT& q0, const POINT& q1, const POINT& q2, const POINT& q3, POINT* out) {
  const POINT corners[4] = {q0, q1, q2, q3};
  const auto middle = [&](int i) {
    const POINT& a = corners[i % 4];
    const POINT& b = corners[(i + 1) % 4];
    return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2};
  };
  const auto toward = [](const POINT& m, const POINT& v) {
    // A control point lies kArcConstant of the way from the middle of a side to the corner, so
    // each quarter leaves its side along that side's direction.
    return POINT{Rounded(m.x + kArcConstant * static_cast<double>(v.x - m.x)),
                 Rounded(m.y + kArcConstant * static_cast<double>(v.y - m.y))};
  };
  // The quarter around corner i + 1 runs from the middle of side i to that of side i + 1.
  for (int i = 0; i < 4; ++i) {
    const POINT from = middle(i), to = middle(i + 1), &corner = corners[(i + 1) % 4];
    // Quarter i fills entries 30i to 30i + 30, and the next one rewrites the shared joint with the
    // same value. The last quarter returns to the first midpoint, which gives 4 * 30 + 1 points.
    FlattenBezier31(out + 30 * i, from, toward(from, corner), toward(to, corner), to);
  }
}

// The fraction is not limited to 0..1; values outside it extend the line beyond A or B.
POINT DilateLine(const POINT& a, const POINT& b, double fraction) {
  return POINT{Rounded(a.x + (static_cast<double>(b.x) - a.x) * fraction),
               Rounded(a.y + (static_cast<double>(b.y) - a.y) * fraction)};
}

POINT DilateLine(const POINT& a, const POINT& b, int distance) {
  if (Same(a, b)) return POINT{a.x + distance, a.y};
  // The quotient is a double, which selects the fraction overload; an integer argument would call
  // this function again. For (0,0), (3,4) and distance 10 the fraction is 2, giving (6,8). Equal
  // points were handled above because their distance is zero.
  return DilateLine(a, b, distance / Distance(a, b));
}

void Size2SizeRatio(int w, int h, int& max_w, int& max_h) {
  // The limits are both input and output. The larger ratio belongs to the tighter side: 200 × 100
  // into 100 × 100 gives s = 2 and a result of 100 × 50. Smaller sizes are enlarged: 50 × 20 gives
  // s = 0.5 and becomes 100 × 40.
  const float s = std::max(static_cast<float>(w) / static_cast<float>(max_w), static_cast<float>(h) / static_cast<float>(max_h));
  // Written as a negation so that a NaN is caught too; the limits then keep their values.
  if (!(s > 0) || !std::isfinite(s)) return;  // nothing to fit, or no room to fit it into
  max_w = Rounded(static_cast<float>(w) / s);
  max_h = Rounded(static_cast<float>(h) / s);
}

void mrCountRectFromCenterAndAngle(const POINT& c, const POINT& p, POINT& q0, POINT& q1, POINT& q2, POINT& q3) {
  // Wrap-around arithmetic, done unsigned.
  const auto at = [&](int sv, int sw) {
    const uint32_t vx = static_cast<uint32_t>(p.x) - static_cast<uint32_t>(c.x);
    const uint32_t vy = static_cast<uint32_t>(p.y) - static_cast<uint32_t>(c.y);
    // W is the vector V from C to P turned by a quarter, and each corner is C ± V ± W. With C =
    // (0,0) and P = (10,0) the corners are (-10,10), (10,10), (10,-10), (-10,-10), and P halves
    // the side from q1 to q2.
    const uint32_t wx = 0u - vy, wy = vx;
    return POINT{static_cast<LONG>(static_cast<uint32_t>(c.x) + static_cast<uint32_t>(sv) * vx + static_cast<uint32_t>(sw) * wx),
                 static_cast<LONG>(static_cast<uint32_t>(c.y) + static_cast<uint32_t>(sv) * vy + static_cast<uint32_t>(sw) * wy)};
  };
  q0 = at(-1, 1);
  q1 = at(1, 1);
  q2 = at(1, -1);
  q3 = at(-1, -1);
}

int RectIntersect(RECT* out, const RECT& r1, const RECT& r2) {
  // Sides given in reverse order are sorted first, so a rectangle dragged up or to the left works
  // as well.
  const LONG l1 = std::min(r1.left, r1.right), h1 = std::max(r1.left, r1.right);
  const LONG t1 = std::min(r1.top, r1.bottom), b1 = std::max(r1.top, r1.bottom);
  const LONG l2 = std::min(r2.left, r2.right), h2 = std::max(r2.left, r2.right);
  const LONG t2 = std::min(r2.top, r2.bottom), b2 = std::max(r2.top, r2.bottom);
  const RECT overlap{std::max(l1, l2), std::max(t1, t2), std::min(h1, h2), std::min(b1, b2)};
  // Strict comparisons let touching rectangles pass, with an overlap of zero width or height. The
  // output is written only on success and after all reads, so it may be one of the inputs.
  if (overlap.left > overlap.right || overlap.top > overlap.bottom) return 0;
  if (out) *out = overlap;
  return 1;
}

int IsNearBoth(const POINT& a, const POINT& b, const POINT& c) {
  const auto near = [](const POINT& p, const POINT& q) {
    return std::llabs(int64_t{p.x} - q.x) < 2 && std::llabs(int64_t{p.y} - q.y) < 2;
  };
  return Same(b, c) || Same(b, a) || (near(b, a) && near(b, c)) ? 1 : 0;
}

// A single point counts as closed and an empty line as open. Any non-zero old flag is taken as
// closed when judging whether it was kept, but the stored value becomes exactly 0 or 1.
int PolyCloseFlag(tagMEGAPLINE_RT& line) {
  const uint32_t closed = line.count > 0 && Same(line.points[0], line.points[line.count - 1]) ? 1 : 0;
  const bool kept = (line.flags != 0) == (closed != 0);
  line.flags = closed;
  return kept ? 1 : 0;
}

int PolyRemoveDuplicates(tagMEGAPLINE_RT& line) {
  if (line.count < 2) return 0;
  int32_t kept = 1;
  for (int32_t i = 1; i < line.count; ++i) {
    // Compares with the last point kept, so a whole run of repeats collapses to one. Points of
    // other kinds stay even when equal, which preserves the curves' point groups.
    if (line.kinds[i] == kKindLine && Same(line.points[i], line.points[kept - 1])) continue;
    // Compacts in place: the write index never passes the read index, so no unread point is lost.
    // The arrays keep their size; only the count shrinks.
    line.points[kept] = line.points[i];
    line.kinds[kept] = line.kinds[i];
    ++kept;
  }
  const bool changed = kept != line.count;
  line.count = kept;
  return changed ? 1 : 0;
}

void RoundPointsF(const tagFPOINT* in, POINT* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = POINT{Rounded(in[i].x), Rounded(in[i].y)};
}

double PolyLength(const POINT* points, int count) {
  double length = 0;
  for (int i = 0; i + 1 < count; ++i) length += Distance(points[i], points[i + 1]);
  return length;
}

float* SegmentLengths(const POINT* points, int count) {
  if (!points || count < 1) return nullptr;
  // The parentheses zero the array, so the last entry, which has no segment, reads 0. The caller
  // releases it with delete[].
  auto* lengths = new float[static_cast<size_t>(count)]();
  for (int i = 0; i + 1 < count; ++i) lengths[i] = static_cast<float>(Distance(points[i], points[i + 1]));
  return lengths;
}

// Expects the lengths in the layout SegmentLengths produces. The edge from the last point back to
// the first is not added, so a closed run must repeat its first point.
POINT PointAtDistance(const POINT* points, int count, const float* lengths, double distance) {
  if (!points || count < 1) return POINT{};
  if (count < 2 || !lengths) return points[0];
  const int segments = count - 1;
  double total = 0;
  for (int i = 0; i < segments; ++i) total += lengths[i];
  if (!(total > 0)) return points[0];
  // The remainder takes the sign of the distance; adding the total makes negative distances count
  // back from the end. On a closed square of side 10, -5 becomes 35, the middle of the fourth
  // side.
  double rest = std::fmod(distance, total);
  if (rest < 0) rest += total;
  int i = 0;
  // The >= moves a distance that falls on a vertex to the next segment and steps over segments of
  // no length. The step limit guarantees an end even if rounding keeps the rest from dropping
  // below a length.
  for (int walked = 0; rest >= lengths[i] && walked < 2 * segments; ++walked) {
    rest -= lengths[i];
    i = (i + 1) % segments;
  }
  if (!(lengths[i] > 0)) return points[i];
  return DilateLine(points[i], points[i + 1], rest / lengths[i]);
}

int IsOnBezier(const POINT& p0, const POINT& p1, const POINT& p2, const POINT& p3, const POINT& p, int tolerance,
               double* t, POINT* nearest) {
  const POINT control[4] = {p0, p1, p2, p3};
  const auto [left, right] = std::minmax({p0.x, p1.x, p2.x, p3.x});
  const auto [top, bottom] = std::minmax({p0.y, p1.y, p2.y, p3.y});
  // A cubic never leaves the box of its control points, so most misses end here without
  // flattening.
  if (p.x < left - tolerance || p.x > right + tolerance || p.y < top - tolerance || p.y > bottom + tolerance) return 0;
  POINT flat[33];
  const int count = RenderBezierInt(control, flat);
  for (int i = 0; i + 1 < count; ++i) {
    const tagFPOINT a{static_cast<float>(flat[i].x), static_cast<float>(flat[i].y)};
    const tagFPOINT b{static_cast<float>(flat[i + 1].x), static_cast<float>(flat[i + 1].y)};
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    if (length == 0) continue;
    const float px = static_cast<float>(p.x), py = static_cast<float>(p.y), tol = static_cast<float>(tolerance);
    if (!(px > std::min(a.x, b.x) - tol && px < std::max(a.x, b.x) + tol && py > std::min(a.y, b.y) - tol &&
          py < std::max(a.y, b.y) + tol)) {
      continue;
    }
    const float cross = (b.y - a.y) * (px - a.x) + (a.x - b.x) * (py - a.y);
    // The distance is rounded before the strict comparison: with tolerance 3, a distance of 2.4
    // rounds to 2 and hits, while 2.5 rounds to 3 and misses.
    if (Rounded(std::fabs(cross) / length) >= tolerance) continue;
    // The search for the nearest point runs only on a hit and only when asked for. It uses the
    // original cubic, not the flattened pieces, so its result need not lie on the piece that was
    // hit.
    if (t || nearest) {
      const tagNEARESTQUERY query{{static_cast<double>(p.x), static_cast<double>(p.y)},
                                  {{static_cast<double>(p0.x), static_cast<double>(p0.y)},
                                   {static_cast<double>(p1.x), static_cast<double>(p1.y)},
                                   {static_cast<double>(p2.x), static_cast<double>(p2.y)},
                                   {static_cast<double>(p3.x), static_cast<double>(p3.y)}}};
      const double at = NearestPointOnBezier(&query);
      if (t) *t = at;
      POINT a1, b1, c1, d1;
      // Only the returned curve point matters here; the four control points of the split are
      // discarded.
      if (nearest) *nearest = BreakBezier(p0, p1, p2, p3, a1, b1, c1, d1, at);
    }
    return 1;
  }
  return 0;
}

void SmoothIt(const POINT* points, int count, double tolerance, tagMEGAPLINE_RT& out) {
  // Overwrites the record without freeing it, so the caller must release any arrays it held
  // before. Null or too short input leaves it empty.
  out = tagMEGAPLINE_RT{nullptr, nullptr, 0, 0};
  if (!points || count < 2) return;
  std::vector<tagDPOINT> track(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) track[i] = tagDPOINT{static_cast<double>(points[i].x), static_cast<double>(points[i].y)};
  FitBezierCurve(&out, track.data(), count, tolerance * tolerance);
  if (out.count < 2) return;
  POINT& first = out.points[0];
  POINT& last = out.points[out.count - 1];
  const bool closes = std::llabs(int64_t{first.x} - last.x) <= 5 && std::llabs(int64_t{first.y} - last.y) <= 5;
  // Makes the ends identical, so that PolyCloseFlag would agree with the flag set below.
  if (closes) last = first;
  out.flags = closes ? 1 : 0;
}

namespace {

// One segment's offset from its centre line to the left edge, in double precision.
tagFPOINT SegmentOffset(const tagFPOINT& from, const tagFPOINT& to, double half, float angle, float ratio) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (ratio == 1.0f) {
    if (length == 0) return {0, 0};
    // The direction turned by a quarter and scaled to the half width. A segment from (0,0) to
    // (10,0) with half width 2 gives (0,-2).
    return {static_cast<float>(dy * half / length), static_cast<float>(-dx * half / length)};
  }
  const double nib_angle = static_cast<double>(angle) + 0.0001;
  const double mx = std::cos(nib_angle) * half;
  const double my = std::sin(nib_angle) * half;
  // With ratio 0 the nib's vector is used whatever the segment's direction; a segment of no length
  // has no perpendicular to project on.
  if (ratio == 0 || length == 0) return {static_cast<float>(mx), static_cast<float>(my)};
  // The nib's tip projected onto the perpendicular through the segment's start: its part along
  // the unit normal (dy, -dx) / length.
  const double nx = dy / length, ny = -dx / length;
  const double along = mx * nx + my * ny;
  const double tx = along * nx, ty = along * ny;
  const double squared = tx * tx + ty * ty;
  const double least = half * ratio;
  // The nib is wide enough across the segment, or has no part there to stretch, which would divide
  // by zero. With half width 10 and ratio 0.5 the least is 5: a part of 6 keeps the nib, a part of
  // 3 is stretched to 5.
  if (squared == 0 || squared >= least * least) return {static_cast<float>(mx), static_cast<float>(my)};
  const double scale = std::sqrt(least * least / squared);
  return {static_cast<float>(tx * scale), static_cast<float>(ty * scale)};
}

}  // namespace

// Segments are offset independently, so an inner vertex yields two points on each side, one per
// adjoining segment, and they are not joined here. Fewer than two points write nothing.
void OffsetSegmentsF(tagFPOINT* left, tagFPOINT* right, const tagFPOINT* points, int count, float width, float angle,
                     float ratio) {
  const double half = width / 2.0;
  for (int i = 0; i + 1 < count; ++i) {
    const tagFPOINT& a = points[i];
    const tagFPOINT& b = points[i + 1];
    const tagFPOINT v = SegmentOffset(a, b, half, angle, ratio);
    left[2 * i] = tagFPOINT{a.x + v.x, a.y + v.y};
    left[2 * i + 1] = tagFPOINT{b.x + v.x, b.y + v.y};
    right[2 * i] = tagFPOINT{a.x - v.x, a.y - v.y};
    right[2 * i + 1] = tagFPOINT{b.x - v.x, b.y - v.y};
  }
}

POINT MapPointQuadToQuad(const POINT* s, const POINT* d, const POINT& x) {
  const auto wide = [](const POINT& p) { return tagPOINT64{p.x, p.y}; };
  const auto narrow = [](const tagPOINT64& p) { return POINT{static_cast<LONG>(p.x), static_cast<LONG>(p.y)}; };
  // This pair of coordinates is taken as the mark that two lines have no intersection.
  const auto missing = [](const tagPOINT64& p) { return p.x == 2147483647 && p.y == 2147483647; };
  const auto meet = [&](const POINT& a, const POINT& b, const POINT& c, const POINT& e) {
    return GetIntersect64(wide(a), wide(b), wide(c), wide(e));
  };
  // The vanishing points of the opposite sides, or a point along them from X when they are parallel.
  tagPOINT64 v1 = meet(s[0], s[3], s[2], s[1]);
  // Parallel sides have no vanishing point, so a second point is made by moving X along the side;
  // the line through both then runs parallel to it.
  if (missing(v1)) v1 = tagPOINT64{int64_t{x.x} + s[3].x - s[0].x, int64_t{x.y} + s[3].y - s[0].y};
  tagPOINT64 v2 = meet(s[0], s[1], s[2], s[3]);
  if (missing(v2)) v2 = tagPOINT64{int64_t{x.x} + s[1].x - s[0].x, int64_t{x.y} + s[1].y - s[0].y};
  const POINT t = narrow(GetIntersect64(wide(x), v1, wide(s[0]), wide(s[1])));
  const POINT b = narrow(GetIntersect64(wide(x), v1, wide(s[3]), wide(s[2])));
  const POINT l = narrow(GetIntersect64(wide(x), v2, wide(s[0]), wide(s[3])));
  const POINT r = narrow(GetIntersect64(wide(x), v2, wide(s[1]), wide(s[2])));
  const auto ratio = [](const POINT& from, const POINT& to, const POINT& whole_end) {
    const double whole = Distance(from, whole_end);
    // A side of no length gives 0, placing the cut at its start instead of dividing by zero.
    return whole > 0 ? Distance(from, to) / whole : 0;
  };
  // From the square (0,0), (10,0), (10,10), (0,10) with X = (5,2), the ratios are 0.5 along top
  // and bottom and 0.2 along left and right. On a square of side 100 the joining lines run at y =
  // 20 and x = 50 and meet at (50,20).
  const double ra = ratio(s[0], t, s[1]), rb = ratio(s[3], b, s[2]), rc = ratio(s[0], l, s[3]), rd = ratio(s[1], r, s[2]);
  const POINT l2 = DilateLine(d[0], d[3], rc), r2 = DilateLine(d[1], d[2], rd);
  const POINT t2 = DilateLine(d[0], d[1], ra), b2 = DilateLine(d[3], d[2], rb);
  return narrow(GetIntersect64(wide(l2), wide(r2), wide(t2), wide(b2)));
}
