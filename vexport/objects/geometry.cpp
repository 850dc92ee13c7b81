// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "vexport/model/document.h"

namespace vexport::objects {

namespace {

// Plane geometry on integer points: midpoints, rotation, mirroring, crossings, polygon tests,
// walking along polylines, distorting quads and clipping polygons. The functions share no state;
// they work on the caller's points, in place or through out pointers. Line crossings rest on
// geoIntersectLines64, which reports parallel lines as kNoPoint, and its callers test the x of the
// result before using it. Results computed in floating point are cut toward zero unless a function
// rounds them itself. For clipping, geoClipConvex scales its input up and sends the subject
// through geoClipHalfPlane once for each clip edge.
bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
bool Same(WidePoint a, WidePoint b) { return a.x == b.x && a.y == b.y; }

// Takes the sine s and cosine k, so callers work them out once for several points. A positive
// angle turns from +x toward -y: about (0, 0), the point (100, 0) turned by 90 degrees becomes (0,
// -100). Each product is cut toward zero on its own before the sum.
void Rotate(POINT centre, float s, float k, POINT* p) {
  const double dx = p->x - centre.x;
  const double dy = p->y - centre.y;
  *p = {centre.x + static_cast<LONG>(dy * s) + static_cast<LONG>(dx * k),
        centre.y + static_cast<LONG>(dy * k) - static_cast<LONG>(dx * s)};
}

// One degree in radians in single precision. geoRotatePoint multiplies in double and narrows
// afterwards, so its radians can differ from those of the multi-point versions in the last bit.
constexpr float kDegreeFloat = 0.017453292f;

// The side of the line a-b that p lies on: 1, -1, or 0 on the line.
int Side(WidePoint a, WidePoint b, WidePoint p) {
  // Products of two 64-bit differences can exceed 64 bits, hence the 128-bit type. For a = (0, 0),
  // b = (10, 0) and p = (5, 3) the cross is 30 and the side 1.
  const __int128 cross = static_cast<__int128>(b.x - a.x) * (p.y - a.y) - static_cast<__int128>(b.y - a.y) * (p.x - a.x);
  return (cross > 0) - (cross < 0);
}

// The slack of 2 allows for crossings whose coordinates were cut to integers.
bool WithinEdgeBox(WidePoint p, WidePoint e1, WidePoint e2) {
  return p.x >= std::min(e1.x, e2.x) - 2 && p.x <= std::max(e1.x, e2.x) + 2 && p.y >= std::min(e1.y, e2.y) - 2 &&
         p.y <= std::max(e1.y, e2.y) + 2;
}

// Only neighbours are compared, so the closing point of a ring, equal to its first, stays.
template <typename Point>
void DropRepeats(std::vector<Point>* points) {
  points->erase(std::unique(points->begin(), points->end(), [](Point p, Point q) { return Same(p, q); }),
                points->end());
}

// Rounds toward minus infinity where C++ division cuts toward zero: -7 / 2 is -3 with a remainder,
// the signs differ, and the result is -4. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// One point of the cut ring: a vertex (crossing 0) or the crossing of that 1-based place among
// the line's sorted crossings.
struct RingPoint {
  WidePoint p;
  size_t crossing;
};

}  // namespace

// Adds before halving, so the sum must fit a LONG. HalfSum halves each value first and can differ
// by one: 3 and 5 give 4 here and 1 + 2 = 3 there.
POINT geoMidPoint(POINT a, POINT b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

void geoReflectPoint(POINT p, POINT centre, POINT* out) { *out = geoReflectPointValue(p, centre); }
// A half turn about the centre: (3, 4) about (10, 10) gives (17, 16), and a second call brings it
// back.
POINT geoReflectPointValue(POINT p, POINT centre) { return {2 * centre.x - p.x, 2 * centre.y - p.y}; }

// The tolerance holds for each axis separately and is inclusive, so the near area is a square, not
// a circle.
int32_t geoIsNear(POINT a, POINT b, int32_t tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// q is the point being judged. It counts as the same when it equals either neighbour, or when it
// lies within one unit per axis of both: q = (1, 1) passes between (0, 0) and (2, 2), but not
// between (0, 0) and (3, 0).
int32_t geoIsSamePoint(POINT p, POINT q, POINT r) {
  if (Same(q, r) || Same(q, p)) return 1;
  auto close = [q](POINT o) { return std::abs(q.x - o.x) < 2 && std::abs(q.y - o.y) < 2; };
  return close(r) && close(p);
}

// Shrinks or grows w x h in proportion to fit the box passed in width and height, which then
// receive the result. The larger ratio decides: 400 x 200 into 100 x 100 gives s = 4 and a size of
// 100 x 50. The box sides must not be 0.
void geoFitSize(int32_t w, int32_t h, int32_t* width, int32_t* height) {
  const float s = std::max(static_cast<float>(w) / *width, static_cast<float>(h) / *height);
  *width = static_cast<int32_t>(w / s + 0.5f);
  *height = static_cast<int32_t>(h / s + 0.5f);
}

// Tests whether the points' bounding box has both width and height; points along a slanted line
// therefore pass.
int32_t geoHasArea(const POINT* points, int32_t count) {
  if (count <= 2) return 0;
  bool one_x = true, one_y = true;
  for (int32_t i = 1; i < count; ++i) one_x &= points[i].x == points[0].x, one_y &= points[i].y == points[0].y;
  return !one_x && !one_y;
}

// Each axis is mapped on its own, and a source without extent on an axis leaves that coordinate
// alone, which avoids dividing by 0. From 0..100 to 200..400, x = 25 becomes 250. Points outside
// the source are extrapolated.
void geoMapPointRect(const RECT& from, const RECT& to, POINT* p) {
  if (from.right != from.left)
    p->x = to.left + static_cast<LONG>(static_cast<float>(to.right - to.left) * static_cast<float>(p->x - from.left) /
                                       static_cast<float>(from.right - from.left));
  if (from.bottom != from.top)
    p->y = to.top + static_cast<LONG>(static_cast<float>(to.bottom - to.top) * static_cast<float>(p->y - from.top) /
                                      static_cast<float>(from.bottom - from.top));
}

// Upright and level axes are mirrored exactly in integers, which also keeps dx from being 0 in the
// slope below. When a equals b there is no axis and the point stays.
void geoMirrorPoint(POINT a, POINT b, POINT* p) {
  if (Same(a, b)) return;
  if (a.x == b.x) {
    p->x = 2 * a.x - p->x;
    return;
  }
  if (a.y == b.y) {
    p->y = 2 * a.y - p->y;
    return;
  }
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double m = dy / dx;
  // h scales the normal (-dy, dx) so that p moves twice its distance to the axis. For the axis (0,
  // 0)-(10, 10) and p = (4, 0), h is 2 * 4 / 20 = 0.4 and the result is (0, 4).
  const double h = 2 * (m * (p->x - a.x) - p->y + a.y) / (dx - dy * dy / -dx);
  *p = {static_cast<LONG>(-dy * h + p->x), static_cast<LONG>(h * dx + p->y)};
}

// Shears p as the side of an even handle is dragged: r is the rectangle before, the corners are
// those after. The dragged side moves in full, the opposite one not at all, and points between in
// proportion. With top 0, bottom 100 and the upper right corner moved by 40, a point at y = 25
// shifts by 0.75 * 40 = 30. Corner handles change nothing.
void geoSkewPoint(int32_t handle, const RECT& r, POINT c0, POINT c1, POINT c2, POINT c3, POINT* p) {
  // The double parameters keep the integer differences passed in from being divided as integers.
  auto share = [](double a, double b) { return a / b; };
  switch (handle) {
    case 2:
      if (r.top != r.bottom) p->x += static_cast<LONG>(share(r.bottom - p->y, r.bottom - r.top) * (c1.x - r.right));
      return;
    case 4:
      if (r.left != r.right) p->y += static_cast<LONG>(share(r.left - p->x, r.left - r.right) * (c2.y - r.bottom));
      return;
    case 6:
      if (r.top != r.bottom) p->x += static_cast<LONG>(share(r.top - p->y, r.top - r.bottom) * (c2.x - r.right));
      return;
    case 8:
      if (r.left != r.right) p->y += static_cast<LONG>(share(r.right - p->x, r.right - r.left) * (c3.y - r.bottom));
      return;
    default: (void)c0; return;
  }
}

// Odd handles are the corners in order, even ones the middles of the sides that follow them.
// Handle 9 is the centre, where the lines joining the middles of opposite sides cross. An unknown
// handle gives (0, 0).
void geoHandlePoint(POINT* out, POINT c0, POINT c1, POINT c2, POINT c3, int32_t handle) {
  auto half_sum = [](POINT a, POINT b) { return POINT{a.x / 2 + b.x / 2, a.y / 2 + b.y / 2}; };
  switch (handle) {
    case 1: *out = c0; return;
    case 2: *out = geoMidPoint(c0, c1); return;
    case 3: *out = c1; return;
    case 4: *out = geoMidPoint(c1, c2); return;
    case 5: *out = c2; return;
    case 6: *out = geoMidPoint(c2, c3); return;
    case 7: *out = c3; return;
    case 8: *out = geoMidPoint(c3, c0); return;
    case 9: geoIntersectSegments(half_sum(c0, c1), half_sum(c2, c3), half_sum(c1, c2), half_sum(c3, c0), out); return;
    default: *out = {0, 0}; return;
  }
}

// An upright line writes only x and a level one only y, so the caller must set both outputs to p
// beforehand, as DragCorner does.
void geoProjectPointOnLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, POINT p, LONG* x, LONG* y) {
  if (x1 == x2) {
    *x = x2;
    return;
  }
  if (y1 == y2) {
    *y = y2;
    return;
  }
  const double dx = static_cast<double>(x1) - x2, dy = static_cast<double>(y1) - y2;
  // The foot's y comes first, and x is then read off the line at that already cut y. For (0,
  // 0)-(10, 10) and p = (4, 0) the foot is (2, 2).
  const double foot_y =
      ((p.x - x1) * static_cast<double>(x2 - x1) * (y2 - y1) + y1 * dx * dx + p.y * dy * dy) / (dx * dx + dy * dy);
  *y = static_cast<LONG>(foot_y);
  *x = static_cast<LONG>((*y - y1) * static_cast<double>(x2 - x1) / (y2 - y1) + x1);
}

namespace {

// The cross products of consecutive edges, entry i being the turn at vertex i + 1. Their signs
// tell which way the ring bends at each corner.
template <typename Point>
std::array<__int128, 4> Turns(Point p0, Point p1, Point p2, Point p3) {
  const Point p[4] = {p0, p1, p2, p3};
  std::array<__int128, 4> turns;
  for (int i = 0; i < 4; ++i) {
    const Point a = p[i], b = p[(i + 1) % 4], c = p[(i + 2) % 4];
    turns[i] = static_cast<__int128>(b.x - a.x) * (c.y - b.y) - static_cast<__int128>(b.y - a.y) * (c.x - b.x);
  }
  return turns;
}

}  // namespace

// Accepts either direction of travel. Zero turns fit both signs, so corners in line or fallen
// together still count as convex, while a quad whose sides cross has turns of both signs and
// fails.
int32_t geoIsConvexQuad(POINT p0, POINT p1, POINT p2, POINT p3) {
  const auto t = Turns(p0, p1, p2, p3);
  return std::all_of(t.begin(), t.end(), [](__int128 v) { return v >= 0; }) ||
         std::all_of(t.begin(), t.end(), [](__int128 v) { return v <= 0; });
}

int32_t geoIsConvexQuad64(WidePoint p0, WidePoint p1, WidePoint p2, WidePoint p3) {
  const auto t = Turns(p0, p1, p2, p3);
  const bool rest_at_least_0 = t[1] >= 0 && t[2] >= 0 && t[3] >= 0;
  if (t[0] >= 0 && rest_at_least_0) return 1;
  // A first turn of 0 passes this line, because it also fits a ring whose other turns are 0 or
  // negative.
  if (t[0] > 0) return 0;
  return t[1] <= 0 && t[2] <= 0 && t[3] <= 0;
}

// The angle is in degrees.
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

// Returns 1 only when the crossing lies on both segments, but out receives the crossing of the
// endless lines even when 0 is returned. Parallel or pointlike segments give kNoPoint. A shared
// end is tested first and returned exactly, even if a segment is a mere point.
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
  // s and t are the shares along a and b at which the lines meet. For (0, 0)-(10, 0) and (4,
  // -5)-(4, 5) they are 0.4 and 0.5, giving (4, 0). The margin of 0.001 below lets segments that
  // just touch count.
  const double s = (ey * mx - ex * my) / den;
  const double t = (ey * lx - ex * ly) / den;
  *out = {a1.x + static_cast<LONG>(lx * s), a1.y + static_cast<LONG>(ly * s)};
  return (s > -0.001 && s < 1.001 && t > -0.001 && t < 1.001) ? 1 : 0;
}

// Crosses endless lines, not segments. A point given in both lines is returned as it is, which
// avoids rounding.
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
  // The share along p3-p4, measured from p3. It may lie outside 0..1.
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

// The mean of the vertices, not the centre of the area. A closing repeat is left out so that the
// first corner does not weigh twice: a closed square from (0, 0) to (10, 10) gives (5, 5), where
// five points would give (4, 4). No points give (0, 0).
POINT geoCentroid(const POINT* points, int32_t count) {
  if (count > 1 && Same(points[0], points[count - 1])) --count;
  if (count <= 0) return {0, 0};
  int64_t x = 0, y = 0;
  for (int32_t i = 0; i < count; ++i) x += points[i].x, y += points[i].y;
  return {static_cast<LONG>(x / count), static_cast<LONG>(y / count)};
}

void geoCentroidTo(POINT* out, const POINT* points, int32_t count) { *out = geoCentroid(points, count); }

// Reads the first point unconditionally, so count must be at least 1.
void geoBoundingBox(POINT* min, POINT* max, const POINT* points, int32_t count) {
  *min = *max = points[0];
  for (int32_t i = 1; i < count; ++i) {
    min->x = std::min(min->x, points[i].x), min->y = std::min(min->y, points[i].y);
    max->x = std::max(max->x, points[i].x), max->y = std::max(max->y, points[i].y);
  }
}

namespace {

// The count without a closing repeat of the first point.
int32_t Open(const POINT* points, int32_t count) {
  return count > 1 && Same(points[0], points[count - 1]) ? count - 1 : count;
}

// The smallest y wins, and the largest x among equals. Such a vertex is an extreme corner of the
// ring, on which geoPolygonOrientation relies.
int32_t Lowest(const POINT* points, int32_t count) {
  int32_t lowest = 0;
  for (int32_t i = 1; i < count; ++i) {
    const POINT p = points[i], l = points[lowest];
    if (p.y < l.y || (p.y == l.y && p.x > l.x)) lowest = i;
  }
  return lowest;
}

double Length(POINT a, POINT b) { return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)); }

}  // namespace

// Even-odd rule: counts the edges met at or to the right of p. A ring may be open or closed, and
// level edges are skipped.
int32_t geoPtInPolygon(const POINT* points, int32_t count, POINT p) {
  const int32_t n = Open(points, count);
  int32_t crossings = 0;
  for (int32_t k = 0; k < n; ++k) {
    const POINT a = points[k], b = points[(k + 1) % n];
    if (a.y == b.y || p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y)) continue;
    // The sign of c, taken with the edge's direction, tells whether the edge passes p's height at
    // or right of p. In a square 0..10 with p = (5, 5), c is 50 for both upright edges, but only
    // the right one has rising y, so one crossing makes p inside.
    const int64_t c = int64_t{b.x - a.x} * (p.y - a.y) + int64_t{a.x - p.x} * (b.y - a.y);
    if (b.y > a.y ? c >= 0 : c <= 0) ++crossings;
  }
  // A vertex at p's height right of p was counted by both its edges: once more when the ring
  // passes through the height there rather than turning back.
  for (int32_t k = 0; k < n; ++k) {
    const POINT v = points[k], before = points[(k + n - 1) % n], after = points[(k + 1) % n];
    if (v.y != p.y || v.x < p.x) continue;
    if ((before.y < p.y && after.y > p.y) || (before.y > p.y && after.y < p.y)) ++crossings;
  }
  return crossings % 2;
}

int32_t geoPtInQuad(POINT a, POINT b, POINT c, POINT d, POINT p) {
  const POINT corners[4] = {a, b, c, d};
  return geoPtInPolygon(corners, 4, p);
}

// Judges the ring by the turn at its lowest vertex, which has the ring's own sense even if other
// corners bend inward. The square (0, 0), (10, 0), (10, 10), (0, 10) turns by 100 at (10, 0) and
// gives 1. Fewer than three points, or no turn there, give 0.
int32_t geoPolygonOrientation(const POINT* points, int32_t count) {
  const int32_t n = Open(points, count);
  if (n < 3) return 0;
  const int32_t k = Lowest(points, n);
  const POINT v = points[k], before = points[(k + n - 1) % n], after = points[(k + 1) % n];
  const int64_t turn = int64_t{v.x - before.x} * (after.y - v.y) - int64_t{v.y - before.y} * (after.x - v.x);
  return (turn > 0) - (turn < 0);
}

void geoSetOrientation(POINT* points, int32_t count, int32_t want) {
  if (geoPolygonOrientation(points, count) != want) std::reverse(points, points + count);
}

void geoStartAtLowest(POINT* points, int32_t count) {
  if (count < 3) return;
  const int32_t n = count - 1;  // the last point repeats the first
  // Only the distinct points are rotated and the closing one is rewritten: A B C D A with C lowest
  // becomes C D A B C.
  std::rotate(points, points + Lowest(points, n), points + n);
  points[n] = points[0];
}

double geoPolylineLength(const POINT* points, int32_t count) {
  double length = 0;
  for (int32_t i = 0; i + 1 < count; ++i) length += Length(points[i], points[i + 1]);
  return length;
}

namespace {

POINT HalfSum(POINT a, POINT b) { return {a.x / 2 + b.x / 2, a.y / 2 + b.y / 2}; }
POINT Shifted(POINT p, POINT by) { return {p.x + by.x, p.y + by.y}; }
POINT Difference(POINT a, POINT b) { return {a.x - b.x, a.y - b.y}; }
WidePoint Wide(POINT p) { return {p.x, p.y}; }

bool Convex(const POINT c[4]) { return geoIsConvexQuad(c[0], c[1], c[2], c[3]); }

// Moves corner i to q. k, l and n refer into c, so assigning them changes the quad itself. A free
// drag moves this corner alone; otherwise both neighbours move too and only the opposite corner o
// stays.
void DragCorner(POINT c[4], int i, POINT q, bool free) {
  POINT& k = c[i];
  POINT& l = c[(i + 1) % 4];
  POINT& n = c[(i + 3) % 4];
  const POINT o = c[(i + 2) % 4];
  if (free) {
    k = q;
    if (Convex(c)) return;
    // Not convex there: the foot of q on the line through the neighbours, or the nearer of them.
    POINT f = q;
    // f starts as q because the projection leaves one coordinate unwritten on upright and level
    // lines.
    geoProjectPointOnLine(l.x, l.y, n.x, n.y, q, &f.x, &f.y);
    POINT lo, hi;
    const POINT ends[2] = {l, n};
    geoBoundingBox(&lo, &hi, ends, 2);
    if (f.x >= lo.x && f.x <= hi.x && f.y >= lo.y && f.y <= hi.y) {
      k = f;
    } else {
      auto d2 = [f](POINT p) { return std::hypot(double(p.x) - f.x, double(p.y) - f.y); };
      k = d2(l) <= d2(n) ? l : n;
    }
    return;
  }
  // The edges at the corner keep their directions.
  WidePoint l2, n2;
  // Each neighbour slides along its own edge to o. Dragging (0, 0) of the rectangle (0, 0), (100,
  // 0), (100, 50), (0, 50) to (10, 10) takes the neighbours to (100, 10) and (10, 50).
  geoIntersectLines64(Wide(q), Wide(Shifted(q, Difference(l, k))), Wide(o), Wide(l), &l2);
  geoIntersectLines64(Wide(q), Wide(Shifted(q, Difference(n, k))), Wide(o), Wide(n), &n2);
  if (l2.x == kNoPoint || n2.x == kNoPoint) return;
  WidePoint wide[4] = {Wide(c[0]), Wide(c[1]), Wide(c[2]), Wide(c[3])};
  wide[i] = Wide(q), wide[(i + 1) % 4] = l2, wide[(i + 3) % 4] = n2;
  // Convexity is checked on the wide points, before they are narrowed, and a refused drag leaves
  // the quad as it was.
  if (!geoIsConvexQuad64(wide[0], wide[1], wide[2], wide[3])) return;
  k = q;
  l = {static_cast<LONG>(l2.x), static_cast<LONG>(l2.y)};
  n = {static_cast<LONG>(n2.x), static_cast<LONG>(n2.y)};
}

// Moves the side from corner i so that its middle comes to q. Dragging the side (0, 0)-(100, 0) of
// an upright rectangle to (60, 10) gives (10, 10)-(110, 10) when free; otherwise the ends stay on
// the adjoining sides' lines, giving (0, 10)-(100, 10). The work is done on a copy, stored only if
// it is convex.
void DragSide(POINT c[4], int i, POINT q, bool free) {
  const int j = (i + 1) % 4;
  const POINT by = Difference(q, HalfSum(c[i], c[j]));
  POINT moved[4] = {c[0], c[1], c[2], c[3]};
  const POINT a = Shifted(c[i], by), b = Shifted(c[j], by);
  if (free) {
    moved[i] = a, moved[j] = b;
  } else {
    geoIntersectLines(a, b, c[(i + 3) % 4], c[i], &moved[i]);
    geoIntersectLines(a, b, c[j], c[(j + 1) % 4], &moved[j]);
    if (moved[i].x == kNoPoint || moved[j].x == kNoPoint) return;
  }
  if (Convex(moved)) std::copy(moved, moved + 4, c);
}

}  // namespace

void geoDistortCorners(POINT c[4], int32_t handle, POINT q, bool free) {
  // Handle 9 shifts the whole quad so that its centre lands on q.
  if (handle == 9) {
    POINT z;
    geoIntersectLines(HalfSum(c[0], c[1]), HalfSum(c[2], c[3]), HalfSum(c[1], c[2]), HalfSum(c[3], c[0]), &z);
    if (z.x == kNoPoint) return;
    for (int k = 0; k < 4; ++k) c[k] = Shifted(c[k], Difference(q, z));
  } else if (handle >= 1 && handle <= 8) {
    // Handle 5 is corner (5 - 1) / 2 = 2, and handle 6 is the side 6 / 2 - 1 = 2 that starts
    // there.
    if (handle % 2 == 1) DragCorner(c, (handle - 1) / 2, q, free);
    else DragSide(c, handle / 2 - 1, q, free);
  }
}

// Adds points until there are count, keeping every given one; it never removes any, so count at or
// below given returns a plain copy.
std::vector<POINT> geoResample(int32_t count, const POINT* points, int32_t given) {
  if (given < 1) return {};
  if (given == 1 || count <= given) return std::vector<POINT>(points, points + given);
  const int32_t gaps = given - 1, extra = count - given;
  std::vector<POINT> out;
  for (int32_t i = 0; i < gaps; ++i) {
    const POINT a = points[i], b = points[i + 1];
    // The first gaps take the remainder: 3 points to 6 is 3 extra over 2 gaps, so 2 and 1. Two
    // extra points sit at 1/3 and 2/3 of their gap.
    const int32_t e = extra / gaps + (i < extra % gaps ? 1 : 0);
    out.push_back(a);
    for (int32_t k = 1; k <= e; ++k) {
      const double f = static_cast<double>(k) / (e + 1);
      out.push_back({a.x + static_cast<LONG>(std::lround((b.x - a.x) * f)), a.y + static_cast<LONG>(std::lround((b.y - a.y) * f))});
    }
  }
  out.push_back(points[given - 1]);
  return out;
}

// Moves one end back by v and drops the vertices next to it that lie within v's length of the new
// end. Shortening (0, 0), (95, 0), (100, 0) by (10, 0) at its end gives (90, 0), drops (95, 0) and
// returns 2. out needs room for count points.
int32_t geoShortenPolyline(const POINT* points, int32_t count, POINT v, bool at_start, POINT* out) {
  if (count <= 0) return 0;
  std::copy(points, points + count, out);
  POINT& moved = at_start ? out[0] : out[count - 1];
  moved = {moved.x - v.x, moved.y - v.y};
  if (count <= 2) return count;
  const POINT end = moved;
  const auto reach = static_cast<int64_t>(std::hypot(static_cast<double>(v.x), static_cast<double>(v.y)));
  auto beyond = [&](POINT p) { return static_cast<int64_t>(Length(p, end)) > reach; };
  if (at_start) {
    int32_t first = 1;
    while (first < count && !beyond(points[first])) ++first;
    std::copy(points + first, points + count, out + 1);
    return 1 + (count - first);
  }
  int32_t i = count - 2;
  while (i >= 1 && !beyond(out[i])) --i;
  i = std::max(i, 0);  // every point passed: the line keeps its start
  out[i + 1] = end;
  return i + 2;
}

// Links the subpaths into one ring, closing each and returning to the very first point after every
// later one: A B C and D E F give A B C A D E F D A. The link A-D is thus run once each way and
// encloses nothing.
std::vector<POINT> geoJoinSubpaths(const POINT* points, const int32_t* counts, int32_t subpaths) {
  std::vector<POINT> out;
  const POINT* start = points;
  for (int32_t s = 0; s < subpaths; ++s) {
    const int32_t n = counts[s];
    if (n <= 0) continue;
    out.insert(out.end(), start, start + n);
    if (!Same(start[0], start[n - 1])) out.push_back(start[0]);
    if (s > 0) out.push_back(points[0]);
    start += n;
  }
  return out;
}

int32_t geoHitPolyline(const POINT* points, int32_t count, POINT p, int32_t pen_width, int32_t three_pixels) {
  // The reach is half the pen plus the tolerance. The box test rules out points past the segment's
  // ends, which the distance to the endless line would let through.
  const double t = three_pixels + pen_width / 2.0;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const POINT a = points[i], b = points[i + 1];
    if (p.x <= std::min(a.x, b.x) - t || p.x >= std::max(a.x, b.x) + t) continue;
    if (p.y <= std::min(a.y, b.y) - t || p.y >= std::max(a.y, b.y) + t) continue;
    const double across = std::abs(double(a.x - b.x) * (p.y - a.y) + double(b.y - a.y) * (p.x - a.x));
    // across is the distance times the segment's length, so no division is needed. With pen 4 and
    // tolerance 3, t is 5, and a point 4 off a segment of length 100 gives 400 < 500, a hit.
    if (across < t * Length(a, b)) return 1;
  }
  return 0;
}

// Empty subpaths keep their entry, so entry s still matches counts[s].
std::vector<Subpath> geoSplitSubpaths(const POINT* points, const int32_t* counts, int32_t subpaths) {
  std::vector<Subpath> out;
  for (int32_t s = 0; s < subpaths; ++s) {
    out.push_back({points, counts[s]});
    points += counts[s];
  }
  return out;
}

// Finds the centre of each item along the path, then its point and angle. With length 100 and
// widths 20 and 30 the centres are 10 and 35 for 0x1000 (from the start), 60 and 85 for 0x2000 (up
// to the end), 20 and 70 for 0x4000 (spread over the length), 35 and 60 for 0x8000 (in the
// middle). Another mode writes nothing.
void geoLayoutAlongPath(const POINT* path, int32_t count, const int32_t* widths, int32_t items, int32_t mode,
                        POINT* points, float* angles) {
  const double length = geoPolylineLength(path, count);
  double sum = 0;
  for (int32_t j = 0; j < items; ++j) sum += widths[j];
  double before = 0;  // the widths of the items before this one
  for (int32_t j = 0; j < items; ++j) {
    double centre;
    switch (mode & 0xF000) {
      case 0x1000: centre = widths[j] / 2 + before; break;
      case 0x2000: centre = length - sum + widths[j] / 2 + before; break;
      case 0x4000: {
        const double stretch = length / sum;
        centre = static_cast<int64_t>(stretch * widths[j] * 0.5) + stretch * before;
        break;
      }
      case 0x8000: centre = length * 0.5 - sum * 0.5 + widths[j] / 2 + before; break;
      default: return;
    }
    angles[j] = geoPointAtLength(path, count, length, centre, &points[j]);
    before += widths[j];
  }
}

namespace {

// The direction from a to b in radians, [0, 2 pi).
double Direction(POINT a, POINT b) {
  // y is taken as a.y - b.y, so angles grow from +x toward -y, as in Rotate: from (0, 0) to (0,
  // -10) is 90 degrees.
  const double theta = std::atan2(static_cast<double>(a.y) - b.y, static_cast<double>(b.x) - a.x);
  return theta < 0 ? theta + 2 * M_PI : theta;
}

}  // namespace

float geoGetAngle(POINT a, POINT b) { return Same(a, b) ? 0 : static_cast<float>(Direction(a, b) * 180 / M_PI); }

int32_t geoGetAngleInt(POINT a, POINT b) {
  return Same(a, b) ? 0 : static_cast<int32_t>(Direction(a, b) * 180 / M_PI + 0.5);
}

// Turns p about the centre to the nearest ray of a multiple of 15 degrees at its old distance, and
// returns that angle, counted as in geoGetAngle.
int32_t geoSnapAngle15(POINT centre, POINT* p) {
  const double dx = static_cast<double>(centre.x) - p->x, dy = static_cast<double>(centre.y) - p->y;
  const double r = std::sqrt(dx * dx + dy * dy);
  auto d = static_cast<int32_t>((-std::atan2(dx, dy) - M_PI / 2 + 2 * M_PI) * 180 / M_PI);
  // d is in whole degrees and runs the opposite way here. A remainder of 8 or more goes up: 37
  // becomes 30 and 38 becomes 45. The next line turns the sense round, so 45 is returned as 315.
  d += d % 15 >= 8 ? 15 - d % 15 : -(d % 15);
  d = (360 - d % 360) % 360;
  const double beta = static_cast<float>(d / 180.0f) * M_PI;
  *p = {centre.x + static_cast<LONG>(std::cos(beta) * r), centre.y - static_cast<LONG>(std::sin(beta) * r)};
  return d;
}

namespace {

POINT Snapped(POINT p, CKWDoc* document, const view::CMapper* mapper, CNode* page) {
  // Starts as p, so without a document the point comes back unsnapped.
  POINT snapped = p;
  if (document != nullptr) document->Snap(mapper, page, p, &snapped, 0);
  return snapped;
}

// |x / y| in single precision; a zero y makes it the steepest.
float Slope(int32_t x, int32_t y) { return y != 0 ? std::fabs(static_cast<float>(x) / static_cast<float>(y)) : INFINITY; }

}  // namespace

// With constrain set, p first goes onto a 15-degree ray from the anchor and is then snapped. The
// snap may leave the ray, so one snapped coordinate is kept and the other is worked out to lie on
// the ray. At 45 degrees x + y stays constant: (100, -100) snapped to (104, -100) ends at (104,
// -104).
void geoConstrainPoint(POINT anchor, POINT* out, POINT p, int32_t constrain, CKWDoc* document,
                       const view::CMapper* mapper, CNode* page) {
  if (constrain == 0) {
    *out = Snapped(p, document, mapper, page);
    return;
  }
  POINT c = p;
  const int32_t d = geoSnapAngle15(anchor, &c);
  const POINT s = Snapped(c, document, mapper, page);
  // The snap moved the point less steeply than the ray runs.
  const bool k = Slope(s.x - c.x, s.y - c.y) <= Slope(c.x - anchor.x, c.y - anchor.y);
  if (d % 180 == 0 || c.y == anchor.y) {
    *out = {s.x, c.y};
  } else if (d % 180 == 90 || c.x == anchor.x) {
    *out = {c.x, s.y};
  } else if (d % 180 == 45) {
    *out = k ? POINT{c.x + c.y - s.y, s.y} : POINT{s.x, c.x + c.y - s.x};
  } else if (d % 180 == 135) {
    *out = k ? POINT{c.x + s.y - c.y, s.y} : POINT{s.x, c.y + s.x - c.x};
  } else if (k) {
    // The branches for level and upright rays have already taken equal y and equal x, so neither
    // this division nor the one below is by 0.
    const double run = static_cast<double>(c.x - anchor.x) / (c.y - anchor.y);
    *out = {anchor.x + static_cast<LONG>((s.y - anchor.y) * run), s.y};
  } else {
    const double rise = static_cast<double>(c.y - anchor.y) / (c.x - anchor.x);
    *out = {s.x, anchor.y + static_cast<LONG>(rise * (s.x - anchor.x))};
  }
}

// Maps p from the quad a b c d to the quad e f g h. Lines from p to the vanishing points cut each
// source side at a share of its length; the same shares on the target sides give two lines whose
// crossing is the result. From a square of 100 to a rectangle 200 x 100, p = (25, 50) has shares
// 0.25 and 0.5 and lands on (50, 50).
void geoPerspectivePoint(POINT* out, POINT a, POINT b, POINT c, POINT d, POINT e, POINT f, POINT g, POINT h, POINT p) {
  auto plus = [](POINT x, POINT y) { return POINT{x.x + y.x, x.y + y.y}; };
  auto minus = [](POINT x, POINT y) { return POINT{x.x - y.x, x.y - y.y}; };
  auto meet = [](POINT p1, POINT p2, POINT p3, POINT p4) {
    POINT x;
    geoIntersectLines(p1, p2, p3, p4, &x);
    return x;
  };
  // The vanishing points of the source's two pairs of sides (or directions, for parallel sides).
  POINT v1 = meet(a, d, c, b);
  // Parallel sides have no vanishing point; a point displaced from p along the side makes the line
  // through p parallel to it.
  if (v1.x == kNoPoint) v1 = plus(p, minus(d, a));
  POINT v2 = meet(a, b, c, d);
  if (v2.x == kNoPoint) v2 = plus(p, minus(b, a));
  auto share = [](POINT from, POINT x, POINT to_a, POINT to_b) {
    const double l = Length(to_a, to_b);
    return l > 0 ? Length(from, x) / l : 0.0;
  };
  const double u = share(a, meet(a, b, p, v1), a, b);
  const double w = share(d, meet(c, d, p, v1), c, d);
  const double t = share(a, meet(a, d, p, v2), a, d);
  const double v = share(b, meet(b, c, p, v2), b, c);
  auto along = [](POINT from, POINT to, double k) {
    return POINT{from.x + static_cast<LONG>((to.x - from.x) * k), from.y + static_cast<LONG>((to.y - from.y) * k)};
  };
  *out = meet(along(e, h, t), along(f, g, v), along(e, f, u), along(h, g, w));
}

// Writes the point at the position and returns the direction there in degrees. total must be the
// length of the same polyline, which callers work out once for many positions.
float geoPointAtLength(const POINT* points, int32_t count, double total, double position, POINT* out) {
  if (count < 2) {
    if (count == 1) *out = points[0];
    return 0;
  }
  auto place = [&](int32_t i, double t) {
    const POINT a = points[i], b = points[i + 1];
    *out = {a.x + static_cast<LONG>((b.x - a.x) * t), a.y + static_cast<LONG>((b.y - a.y) * t)};
    return geoGetAngle(a, b);
  };
  const int32_t last = count - 2;
  if (position >= total) {
    const double l = Length(points[last], points[last + 1]);
    // Past the end the last segment is prolonged: 10 beyond it, with a segment of 50, t is 1.2.
    return place(last, l > 0 ? (position - total) / l + 1 : 1);
  }
  double before = 0;
  for (int32_t i = 0; i <= last; ++i) {
    const double l = Length(points[i], points[i + 1]);
    // The strict comparison gives a position exactly on a vertex to the segment that follows it.
    if (before + l > position) return place(i, (position - before) / l);
    before += l;
  }
  return place(last, 1);
}

// Keeps the part of the ring on the reference's side of the line a-b and returns it closed. The
// reference must lie off the line. The ring may be concave and cross the line many times.
std::vector<WidePoint> geoClipHalfPlane(const WidePoint* points, int32_t count, WidePoint a, WidePoint b,
                                        WidePoint reference) {
  const int inside = Side(a, b, reference);
  std::vector<RingPoint> ring;
  std::vector<WidePoint> crossings;
  for (int32_t i = 0; i < count; ++i) {
    const WidePoint p = points[i], q = points[(i + 1) % count];
    const int side = Side(a, b, p);
    if (side == inside || side == 0) ring.push_back({p, 0});
    // Only an edge with ends strictly on opposite sides is cut; a vertex on the line was kept
    // above and needs no crossing.
    if (side * Side(a, b, q) >= 0) continue;
    WidePoint crossing;
    geoIntersectLines64(a, b, p, q, &crossing);
    if (crossing.x == kNoPoint || !WithinEdgeBox(crossing, p, q)) continue;
    // The 1 only marks the point as a crossing; its true place is filled in once the crossings are
    // sorted.
    ring.push_back({crossing, 1});
    crossings.push_back(crossing);
  }
  // With two crossings or fewer none can lie between others, so no order is needed. Sorting by x
  // fails on an upright line, where y is used instead.
  if (crossings.size() > 2) {
    const bool by_y = crossings[0].x == crossings[1].x;
    std::sort(crossings.begin(), crossings.end(),
              [by_y](WidePoint p, WidePoint q) { return by_y ? p.y < q.y : p.x < q.x; });
    DropRepeats(&crossings);
  }
  for (RingPoint& r : ring) {
    if (r.crossing == 0) continue;
    const auto at = std::find_if(crossings.begin(), crossings.end(), [&](WidePoint x) { return Same(x, r.p); });
    r.crossing = static_cast<size_t>(at - crossings.begin()) + 1;
  }

  std::vector<WidePoint> out;
  for (size_t i = 0; i < ring.size(); ++i) {
    const RingPoint& from = ring[i];
    const RingPoint& to = ring[(i + 1) % ring.size()];
    out.push_back(from.p);
    if (from.crossing == 0 || to.crossing == 0) continue;
    // The stretch of the cut line between two crossings passes the crossings between them.
    for (size_t k = from.crossing; k + 1 < to.crossing; ++k) out.push_back(crossings[k]);
    // The same for the opposite direction: from place 4 to place 1 it adds places 3 and 2.
    for (size_t k = from.crossing - 1; k > to.crossing; --k) out.push_back(crossings[k - 1]);
  }
  DropRepeats(&out);
  if (!out.empty() && !Same(out.front(), out.back())) out.push_back(out.front());
  return out;
}

// Clips by each edge of a convex polygon in turn, each result feeding the next cut; the clip's
// direction of travel does not matter. Coordinates are held in hundredths meanwhile, so cutting
// the crossings to integers costs little.
std::vector<POINT> geoClipConvex(const POINT* clip, int32_t clip_count, const POINT* subject, int32_t subject_count) {
  auto scaled = [](const POINT* points, int32_t count) {
    std::vector<WidePoint> out;
    for (int32_t i = 0; i < count; ++i) out.push_back({points[i].x * int64_t{100}, points[i].y * int64_t{100}});
    DropRepeats(&out);
    return out;
  };
  std::vector<WidePoint> c = scaled(clip, clip_count);
  if (c.size() > 1 && Same(c.front(), c.back())) c.pop_back();  // the edges wrap round already
  std::vector<WidePoint> s = scaled(subject, subject_count);
  const size_t nc = c.size();
  if (nc < 3 || s.size() < 3) return {};
  for (size_t k = 1; k <= nc && !s.empty(); ++k) {
    const WidePoint a = c[k - 1], b = c[k % nc];
    // A vertex away from the edge shows the inner side: the next one after b for few corners, one
    // roughly opposite for 6 or more. With 8 corners the edge 0-1 takes corner 4.
    WidePoint reference = c[nc < 6 ? (k + 1) % nc : (k + nc / 2 - 1) % nc];
    // A reference on the edge's own line says no side: any vertex off it does.
    for (size_t j = 0; j < nc && Side(a, b, reference) == 0; ++j) reference = c[j];
    s = geoClipHalfPlane(s.data(), static_cast<int32_t>(s.size()), a, b, reference);
  }
  // Back to whole units, halves up on both sides of zero (a plain division would move negative
  // coordinates by up to one and a half units).
  auto whole = [](int64_t v) { return static_cast<LONG>(FloorDiv(v + 50, 100)); };
  std::vector<POINT> out;
  for (const WidePoint& p : s) out.push_back({whole(p.x), whole(p.y)});
  DropRepeats(&out);
  // The ring repeats its first point, so a triangle has 4 entries.
  if (out.size() < 4) return {};  // fewer than three corners enclose nothing
  return out;
}

}  // namespace vexport::objects
