// SPDX-License-Identifier: GPL-3.0-or-later
// Point geometry as property tests against shapely over seeded random points, segments, runs
// and polygons (segment hits and projections, inside tests, sides, float crossings, rectangle
// overlaps, lengths and points at a distance, the ends cut back for arrows), the Bezier helpers
// against the curve's own polynomial, and the small helpers and the star-shape test as tables.
#include "kba/vector/geometry/point_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <vector>

#include "kba/vector/geometry/line_geometry.h"
#include "kba/vector/geometry/path_geometry.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/tests/python_oracle.h"

namespace {

// A case line is a kind word and its numbers, in the order the C++ loop writes them, so both sides
// must change together. The script prints at most five failing cases and then a count, which makes
// "bad 0" with its newline the one passing output. Some cases are let through unjudged: a point
// within 1e-6 of the tolerance, a polygon that crosses itself or has no area, and float segments
// that overlap along a stretch.
constexpr char kShapely[] = R"(
import sys
from shapely.geometry import LineString, Point, Polygon, LinearRing, box
def xy(v): return list(zip(v[0::2], v[1::2]))
def far_line(ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    return LineString([(ax - 1e4 * dx, ay - 1e4 * dy), (bx + 1e4 * dx, by + 1e4 * dy)])
bad = []
for text in open(sys.argv[1]):
    kind, *v = text.split(); v = [float(x) for x in v]
    ok = True
    if kind == 'line':
        ax, ay, bx, by, px, py, tol, got, nx, ny = v
        p = Point(px, py)
        segment = LineString([(ax, ay), (bx, by)]).distance(p)
        inside = min(ax, bx) - tol < px < max(ax, bx) + tol and min(ay, by) - tol < py < max(ay, by) + tol
        if (ax, ay) == (bx, by):
            ok = got == 0  # a segment without length is never hit
        else:
            line = far_line(ax, ay, bx, by).distance(p)
            if abs(line - tol) < 1e-6: continue
            ok = (got == 1) == (inside and line < tol)
            if ok and segment < tol: ok = got == 1
            if ok and got == 1:
                # rounded by adding 0.5 and cutting toward zero: up to 1.5 off below zero
                far = far_line(ax, ay, bx, by)
                q = far.interpolate(far.project(p))
                ok = abs(q.x - nx) <= 1.51 and abs(q.y - ny) <= 1.51
    elif kind == 'inside':
        px, py, got, *pts = v
        polygon = Polygon(xy(pts))
        if not polygon.is_valid or polygon.area == 0: continue
        ok = got == (1 if polygon.covers(Point(px, py)) else 0)
    elif kind == 'side':
        ax, ay, bx, by, cx, cy, got = v
        ring = LinearRing([(ax, ay), (bx, by), (cx, cy)])
        if got == 0 or Polygon(ring).area == 0: ok = got == 0 and Polygon(ring).area == 0
        else: ok = (got > 0) == ring.is_ccw
    elif kind == 'crossf':
        ax, ay, bx, by, cx, cy, dx, dy, got, ox, oy = v
        x = LineString([(ax, ay), (bx, by)]).intersection(LineString([(cx, cy), (dx, dy)]))
        if x.geom_type == 'Point': ok = got == 1 and abs(x.x - ox) < 1e-2 and abs(x.y - oy) < 1e-2
        elif x.is_empty: ok = got == 0
    elif kind == 'rect':
        l1, t1, r1, b1, l2, t2, r2, b2, got, ol, ot, orr, ob = v
        x = box(l1, t1, r1, b1).intersection(box(l2, t2, r2, b2))
        ok = got == (0 if x.is_empty else 1)
        if ok and got == 1: ok = x.bounds == (ol, ot, orr, ob)
    elif kind == 'run':
        length, d, qx, qy, *pts = v
        ring = LineString(xy(pts))
        ok = abs(ring.length - length) < 1e-6 * max(1, length)
        q = ring.interpolate(d % ring.length)
        ok = ok and abs(q.x - qx) <= 1.51 and abs(q.y - qy) <= 1.51
    if not ok: bad.append(kind + ' ' + ' '.join('%g' % x for x in v))
print('\n'.join(bad[:5]) + ('\n' if bad else '') + 'bad %d' % len(bad))
)";

// The blank comes before each number, so a point can follow a kind word or another number
// directly.
void Put(std::ostringstream& out, const POINT& p) { out << ' ' << p.x << ' ' << p.y; }

// The fixed seed gives the same draws on each run, so a case the script reports can be reproduced.
// All kinds are collected in one stream, and Python is started once at the end.
TEST(PointGeometry, AgreesWithShapely) {
  std::mt19937 random(301120);
  std::uniform_int_distribution<int> wide(-2000, 2000), small(0, 12);
  // Braces evaluate left to right, so x is drawn before y. Adding or reordering a draw changes all
  // the cases after it.
  const auto point = [&] { return POINT{wide(random), wide(random)}; };
  std::ostringstream cases;
  // Nine significant digits bring a float back unchanged, so the script sees the same float
  // coordinates that were tested. The double lengths in the run cases are cut to nine digits,
  // which their relative tolerance of 1e-6 allows for.
  cases.precision(9);
  for (int i = 0; i < 3000; ++i) {
    // Every tenth segment has b equal to a. It has no length, and the script demands a miss for it
    // however near p lies.
    const POINT a = point(), b = i % 10 ? point() : a;
    // The quarter keeps p within 500 units of a on both axes. With tolerances of 1 to 300, that
    // yields hits as well as near misses.
    const POINT p{a.x + wide(random) / 4, a.y + wide(random) / 4};
    const int tolerance = 1 + static_cast<int>(random() % 300);
    // Zeroed so that a miss still writes two defined numbers; the script looks at them after a hit
    // only.
    POINT nearest{};
    const int got = IsOnLine(a, b, p, tolerance, &nearest);
    cases << "line";
    Put(cases, a), Put(cases, b), Put(cases, p);
    cases << ' ' << tolerance << ' ' << got;
    Put(cases, nearest);
    cases << '\n';
    const POINT run[2] = {a, b};
    // A run of two points is the same segment, so the polyline test must give the same answer,
    // including the miss for a segment without length.
    EXPECT_EQ(mrIsOnPolyLine(run, 2, p, tolerance), got);
  }
  // Small coordinates, so that points often lie level with a vertex or on an edge.
  for (int i = 0; i < 3000; ++i) {
    const int count = 3 + static_cast<int>(random() % 5);
    std::vector<POINT> polygon(count);
    for (POINT& q : polygon) q = POINT{small(random), small(random)};
    // Runs from -1 to 11 while vertices run from 0 to 12, so p can fall left of or above the whole
    // polygon as well as on an edge. The script uses covers, so a point on the boundary counts as
    // inside.
    const POINT p{small(random) - 1, small(random) - 1};
    cases << "inside";
    Put(cases, p);
    cases << ' ' << PointInPolygon(polygon.data(), count, p);
    // The vertices go last because their number varies; the script takes whatever follows the
    // answer as the polygon.
    for (const POINT& q : polygon) Put(cases, q);
    cases << '\n';
  }
  for (int i = 0; i < 1000; ++i) {
    // Every twentieth case repeats b as c. The triangle then has no area and DetectSide must
    // return exactly 0. Otherwise a positive result has to match shapely's counter-clockwise ring,
    // with y read upward.
    const POINT a = point(), b = point(), c = i % 20 ? point() : b;
    cases << "side";
    Put(cases, a), Put(cases, b), Put(cases, c);
    cases << ' ' << DetectSide(a, b, c) << '\n';
    // The divisions give coordinates that are not whole, and the fourth point reuses a and b
    // instead of drawing anew. When c repeats b, the second segment starts where the first ends,
    // so a shared end has to be reported as a crossing too.
    const tagFPOINT f[4] = {{a.x / 7.0f, a.y / 3.0f}, {b.x / 7.0f, b.y / 3.0f}, {c.x / 7.0f, c.y / 3.0f},
                            {b.y / 5.0f, a.x / 9.0f}};
    tagFPOINT out{};
    const int crossed = GetIntersectF(f[0], f[1], f[2], f[3], out);
    cases << "crossf";
    for (const tagFPOINT& q : f) cases << ' ' << q.x << ' ' << q.y;
    cases << ' ' << crossed << ' ' << out.x << ' ' << out.y << '\n';
    // Edges in either order, never of zero length.
    const auto side = [&] { return (random() % 2 ? 1 : -1) * static_cast<LONG>(1 + random() % 1500); };
    // A negative side puts right before left or bottom before top. The result is compared with
    // shapely's ordered bounds, so RectIntersect has to cope with swapped edges and return an
    // ordered overlap.
    const RECT r1{a.x, a.y, a.x + side(), a.y + side()};
    const POINT corner{a.x + side(), a.y + side()};
    const RECT r2{corner.x, corner.y, corner.x + side(), corner.y + side()};
    RECT overlap{};
    // Rectangles that merely share an edge or a corner have a non-empty intersection in shapely,
    // so the expected answer is 1 with an overlap of zero width or height.
    const int overlaps = RectIntersect(&overlap, r1, r2);
    cases << "rect " << r1.left << ' ' << r1.top << ' ' << r1.right << ' ' << r1.bottom << ' ' << r2.left << ' '
          << r2.top << ' ' << r2.right << ' ' << r2.bottom << ' ' << overlaps << ' ' << overlap.left << ' '
          << overlap.top << ' ' << overlap.right << ' ' << overlap.bottom << '\n';
  }
  for (int i = 0; i < 500; ++i) {
    const int count = 3 + static_cast<int>(random() % 6);
    std::vector<POINT> ring(count);
    for (POINT& q : ring) q = point();
    ring.back() = ring.front();  // walked as closed
    // SegmentLengths hands over an array the caller must free, here with delete[] through the
    // unique_ptr. It is passed on to PointAtDistance and has to live until that call is done.
    const std::unique_ptr<float[]> lengths(SegmentLengths(ring.data(), count));
    const double length = PolyLength(ring.data(), count);
    // Up to three times round the ring. The script takes the distance modulo the length, so
    // PointAtDistance must wrap: on a ring of length 1000, a distance of 2300 means the point at
    // 300.
    const double distance = std::uniform_real_distribution<double>(0, 3 * length)(random);
    const POINT at = PointAtDistance(ring.data(), count, lengths.get(), distance);
    cases << "run " << length << ' ' << distance;
    Put(cases, at);
    for (const POINT& q : ring) Put(cases, q);
    cases << '\n';
  }
  EXPECT_EQ(PythonVerdict(kShapely, cases.str()), "bad 0\n");
}

// The reference for the Bezier tests: the cubic evaluated in double from its four control points,
// without the rounding to whole units that the helpers' results carry.
struct Cubic {
  POINT p[4];
  double X(double t) const { return Eval(t, p[0].x, p[1].x, p[2].x, p[3].x); }
  double Y(double t) const { return Eval(t, p[0].y, p[1].y, p[2].y, p[3].y); }
  // The weights add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so the ordinates 0, 100,
  // 100, 0 give 37.5 + 37.5 = 75.
  static double Eval(double t, double a, double b, double c, double d) {
    const double u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
  }
};

TEST(PointGeometry, BezierHelpersFollowTheCurve) {
  POINT a, b, c, d;
  // The outputs a and b are the inner control points of the first half, c and d those of the
  // second, and the split point is returned. For x the ordinates 0, 0, 100, 100 give 37.5 + 12.5 =
  // 50.
  const POINT s = BreakBezier({0, 0}, {0, 100}, {100, 100}, {100, 0}, a, b, c, d, 0.5);
  EXPECT_EQ(s.x, 50);
  EXPECT_EQ(s.y, 75);
  std::mt19937 random(30113);
  std::uniform_int_distribution<int> coordinate(-5000, 5000);
  for (int round = 0; round < 200; ++round) {
    Cubic curve;
    for (POINT& q : curve.p) q = POINT{coordinate(random), coordinate(random)};
    // Keeps t between 0.05 and 0.95. At 0 or 1 the two inner control points have no weight, so no
    // drag of them could move the curve there.
    const double t = 0.05 + 0.9 * std::uniform_real_distribution<double>(0, 1)(random);
    // Both halves trace the curve: the split point and the halves' middles.
    const POINT split = BreakBezier(curve.p[0], curve.p[1], curve.p[2], curve.p[3], a, b, c, d, t);
    // Rounded by adding 0.5 and cutting toward zero: up to 1.5 off below zero.
    EXPECT_NEAR(split.x, curve.X(t), 1.5);
    // The halves share the split point. Parameter s on the left half is t·s on the whole curve,
    // and on the right half it is t + (1 - t)·s. With t = 0.4 the two middles lie at 0.2 and 0.7.
    const Cubic left{{curve.p[0], a, b, split}}, right{{split, c, d, curve.p[3]}};
    EXPECT_NEAR(left.X(0.5), curve.X(t / 2), 2);
    EXPECT_NEAR(right.Y(0.5), curve.Y(t + (1 - t) / 2), 2);
    // Dragging the point at t moves it by the delta.
    const POINT delta{coordinate(random) / 10, coordinate(random) / 10};
    Cubic dragged = curve;
    const float tf = static_cast<float>(t);
    // The two inner control points alone are passed, so the curve's ends stay fixed while the
    // point at tf follows the delta. The checks use the same float tf, so that narrowing t adds no
    // error of its own.
    DragBezier(dragged.p[1], dragged.p[2], tf, delta);
    EXPECT_NEAR(dragged.X(tf) - curve.X(tf), delta.x, 1.5);
    EXPECT_NEAR(dragged.Y(tf) - curve.Y(tf), delta.y, 1.5);
    // Even pieces start at even parameters.
    const int k = 1 + round % 4;
    // k cuts give k + 1 pieces that share their joints, so the joints sit at every third index.
    // For k = 2 they are points 0, 3, 6 and 9, at parameters 0, 1/3, 2/3 and 1. The allowance
    // grows with the number of pieces, from 3 units for two to 7.5 for five.
    const std::unique_ptr<POINT[]> pieces(SplitBezierEven(curve.p, k));
    for (int j = 0; j <= k + 1; ++j) {
      EXPECT_NEAR(pieces[3 * j].x, curve.X(static_cast<double>(j) / (k + 1)), 1.5 * (k + 1)) << k << ' ' << j;
      EXPECT_NEAR(pieces[3 * j].y, curve.Y(static_cast<double>(j) / (k + 1)), 1.5 * (k + 1)) << k << ' ' << j;
    }
    // 31 points make 30 equal steps in the parameter, so point i lies at i / 30 and the last one
    // is the curve's end.
    POINT flat[31];
    FlattenBezier31(flat, curve.p[0], curve.p[1], curve.p[2], curve.p[3]);
    EXPECT_NEAR(flat[17].x, curve.X(17 / 30.0), 1.5);
    EXPECT_NEAR(flat[30].x, curve.p[3].x, 1);
  }
  // The ellipse in an upright quadrilateral against the analytic ellipse.
  POINT ellipse[121];
  EllipseInQuad({-20000, -10000}, {20000, -10000}, {20000, 10000}, {-20000, 10000}, ellipse);
  double worst = 0;
  // On the ellipse with half axes 20000 and 10000 the scaled hypot is exactly 1, so worst is the
  // largest relative distance from it. 0.002 allows about 40 units at the wide end.
  for (const POINT& q : ellipse) worst = std::max(worst, std::fabs(std::hypot(q.x / 20000.0, q.y / 10000.0) - 1));
  EXPECT_LT(worst, 0.002);
  // 121 points are 120 steps with the first point repeated at the end. The walk starts at the
  // middle of a horizontal side, and a quarter turn, 30 steps, brings it to the right-hand
  // extreme.
  EXPECT_EQ(ellipse[0].x, ellipse[120].x);
  EXPECT_EQ(ellipse[0].y, ellipse[120].y);
  EXPECT_EQ(ellipse[0].x, 0);
  EXPECT_EQ(ellipse[30].x, 20000);
}

TEST(PointGeometry, SmallHelpersAsTables) {
  // The tolerance applies to x and y separately and includes its limit: (3, 3) is about 4.24 away
  // and still counts as a hit at 3.
  EXPECT_EQ(IsOnPoint({0, 0}, {3, 3}, 3), 1);
  EXPECT_EQ(IsOnPoint({0, 0}, {3, 3}, 2), 0);
  EXPECT_EQ(IsOnLine({0, 0}, {100, 0}, {-5, 0}, 5, nullptr), 0) << "the box is strict";
  EXPECT_EQ(IsOnLine({0, 0}, {100, 0}, {-4, 0}, 5, nullptr), 1);
  // A segment far beyond 32-bit cross products still tests soundly.
  EXPECT_EQ(IsOnLine({-2000000000, 0}, {2000000000, 1}, {0, 1}, 2, nullptr), 1);
  // The last row fixes what happens without a direction: a segment whose ends coincide is treated
  // as vertical, so the result keeps its x of 3 and takes the point's y of 9.
  const struct {
    POINT a, b, p, want;
  } projections[] = {{{0, 0}, {10, 0}, {4, 7}, {4, 0}}, {{0, 0}, {0, 10}, {4, 7}, {0, 7}},
                     {{0, 0}, {10, 10}, {10, 0}, {5, 5}}, {{3, 3}, {3, 3}, {8, 9}, {3, 9}}};
  for (const auto& c : projections) {
    POINT out{};
    ToLine(c.a, c.b, c.p, out);
    EXPECT_EQ(out.x, c.want.x);
    EXPECT_EQ(out.y, c.want.y);
  }
  // Angles are whole degrees with y growing downward: a point above the origin is at 90 and one to
  // the lower right at 315. Two equal points give 0.
  const struct {
    POINT b;
    int degrees;
  } angles[] = {{{10, 0}, 0}, {{0, -10}, 90}, {{-10, 0}, 180}, {{0, 10}, 270}, {{10, 10}, 315}, {{0, 0}, 0}};
  for (const auto& c : angles) EXPECT_EQ(mrGetIAngle({0, 0}, c.b), c.degrees) << c.b.x << ',' << c.b.y;
  EXPECT_EQ(IsInside3P({0, 0}, {10, 0}, {0, 10}, {2, 2}), 1);
  EXPECT_EQ(IsInside4P({0, 0}, {10, 0}, {10, 10}, {0, 10}, {11, 5}), 0);

  // The last argument has two readings. 0.25 is a share of the segment, giving 20 · 0.25 = 5; 10
  // is a length, giving 30 · 10 / 50 = 6. Without a direction the step goes along positive x, from
  // 5 to 15.
  EXPECT_EQ(DilateLine({0, 0}, {10, 20}, 0.25).y, 5);
  EXPECT_EQ(DilateLine({0, 0}, {30, 40}, 10).x, 6);
  EXPECT_EQ(DilateLine({5, 5}, {5, 5}, 10).x, 15);
  int w = 300, h = 200;
  // w and h come in as the space available and go out as the largest size with the ratio 100 to
  // 50. The width allows a factor of 3 and the height 4, so the smaller wins and the height drops
  // to 150.
  Size2SizeRatio(100, 50, w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 150);
  POINT q0, q1, q2, q3;
  // The second point is the middle of a side, not a corner: from the centre to (10, 0) is half the
  // square's side, and q0 and q2 are opposite corners.
  mrCountRectFromCenterAndAngle({0, 0}, {10, 0}, q0, q1, q2, q3);
  EXPECT_EQ(q0.x, -10);
  EXPECT_EQ(q0.y, 10);
  EXPECT_EQ(q2.x, 10);
  EXPECT_EQ(q2.y, -10);
  EXPECT_EQ(IsNearBoth({0, 0}, {1, 1}, {2, 2}), 1);
  EXPECT_EQ(IsNearBoth({0, 0}, {1, 2}, {2, 4}), 0);
  // Returns 1 although the first point is 5 units from the other two, so the three need not all
  // lie close together.
  EXPECT_EQ(IsNearBoth({0, 0}, {5, 5}, {5, 5}), 1);

  POINT points[] = {{0, 0}, {0, 0}, {5, 0}, {5, 0}, {5, 0}, {0, 0}};
  int32_t kinds[] = {1, 1, 1, 2, 1, 100};
  tagMEGAPLINE_RT line{points, kinds, 6, 0};
  // Works in place on the caller's arrays. One of the two points at the origin goes, and so does
  // the kind 1 point right after the kind 2 point at (5, 0), leaving four of six. The result says
  // whether anything was removed, so the second call below returns 0.
  EXPECT_EQ(PolyRemoveDuplicates(line), 1);
  ASSERT_EQ(line.count, 4);
  EXPECT_EQ(line.kinds[2], 2) << "a curve's start stays";
  EXPECT_EQ(line.points[2].x, 5);
  EXPECT_EQ(line.kinds[3], 100);
  EXPECT_EQ(PolyRemoveDuplicates(line), 0);
  // The result is the state before the call: the first call returns 0 but sets the flag, and the
  // second finds it set and returns 1.
  EXPECT_EQ(PolyCloseFlag(line), 0);
  EXPECT_EQ(line.flags, 1u);
  EXPECT_EQ(PolyCloseFlag(line), 1);
  const tagFPOINT f[2] = {{1.5f, -1.5f}, {-2.7f, 2.49f}};
  POINT rounded[2];
  // Adds 0.5 and cuts toward zero, so negative values can land a unit above the nearest: -1.5
  // becomes -1 and -2.7 becomes -2, while 2.49 becomes 2.
  RoundPointsF(f, rounded, 2);
  EXPECT_EQ(rounded[0].x, 2);
  EXPECT_EQ(rounded[0].y, -1);
  EXPECT_EQ(rounded[1].x, -2);
  EXPECT_EQ(rounded[1].y, 2);

  // Parallel lines have no crossing, which is reported by the largest 32-bit integer in x. Callers
  // have to test for it before using the point.
  const POINT none = GetIntersectI({0, 0}, {10, 0}, {0, 5}, {10, 5});
  EXPECT_EQ(none.x, 2147483647);
  // The segments are extended to whole lines: the crossing at (20, 0) lies outside the first one,
  // which ends at x = 10.
  const POINT beyond = GetIntersectI({0, 0}, {10, 0}, {20, -5}, {20, 5});
  EXPECT_EQ(beyond.x, 20);
  EXPECT_EQ(beyond.y, 0);
  const POINT shared = GetIntersectI({0, 0}, {10, 7}, {10, 7}, {20, 5});
  EXPECT_EQ(shared.x, 10);
}

}  // namespace

namespace {

// A length may be off by half a unit because it is compared as a whole number. Distances are
// clamped to the path, so one before the start means the first point and one past the end the
// last. Bezier cases within 2.5 units of the tolerance pass with either answer.
constexpr char kPaths[] = R"(
import sys
from shapely.geometry import LineString, Point
bad = []
for text in open(sys.argv[1]):
    kind, *v = text.split(); v = [float(x) for x in v]
    if kind == 'bezier':
        # the curve densely sampled stands for the curve
        px, py, tol, got, *c = v
        x = lambda t, a, b, cc, d: (1-t)**3*a + 3*t*(1-t)**2*b + 3*t*t*(1-t)*cc + t**3*d
        curve = LineString([(x(i / 2000, *c[0::2]), x(i / 2000, *c[1::2])) for i in range(2001)])
        near = curve.distance(Point(px, py))
        # the curve is tested through its integer flattening, a unit or two off the curve
        ok = (near > tol + 2.5 and got == 0) or (near < tol - 2.5 and got == 1) or abs(near - tol) <= 2.5
    else:
        n = int(v[0]); pts = list(zip(v[1:2 * n + 1:2], v[2:2 * n + 1:2])); rest = v[2 * n + 1:]
        path = LineString(pts)
        if kind == 'length': ok = abs(path.length - rest[0]) <= 0.5 + path.length * 1e-6
        else:
            d, qx, qy = rest
            q = path.interpolate(min(max(d, 0), path.length))
            ok = abs(q.x - qx) <= 1.51 and abs(q.y - qy) <= 1.51
    if not ok: bad.append(text.strip())
print('\n'.join(bad[:5]) + ('\n' if bad else '') + 'bad %d' % len(bad))
)";

TEST(PathGeometry, MeasuresAgreeWithShapely) {
  std::mt19937 random(301121);
  std::uniform_int_distribution<int> coordinate(-3000, 3000);
  std::ostringstream cases;
  cases.precision(12);
  for (int round = 0; round < 300; ++round) {
    const int n = 2 + static_cast<int>(random() % 6);
    std::vector<POINT> points(n);
    std::vector<int32_t> kinds(n, kKindLine);
    for (POINT& p : points) p = POINT{coordinate(random), coordinate(random)};
    kinds.back() = kKindEnd;
    // The line borrows both vectors' storage, so neither may be resized while line or mppl is in
    // use.
    tagMEGAPLINE_RT line{points.data(), kinds.data(), n, 0};
    const tagMEGAPPLINE_RT mppl{&line, 1};
    const auto put_points = [&] {
      cases << ' ' << n;
      for (const POINT& p : points) cases << ' ' << p.x << ' ' << p.y;
    };
    cases << "length";
    put_points();
    cases << ' ' << FirstContourLength(&mppl) << '\n';
    double distances[4];
    // The range reaches below zero and beyond the end of many of the paths, which exercises the
    // clamping at both ends.
    for (double& d : distances) d = std::uniform_real_distribution<double>(-100, 20000)(random);
    POINT at[4];
    ASSERT_EQ(PointsAtDistancesOnPath(&mppl, distances, 4, at, nullptr), 4);
    for (int j = 0; j < 4; ++j) {
      cases << "at";
      put_points();
      cases << ' ' << distances[j] << ' ' << at[j].x << ' ' << at[j].y << '\n';
    }
    tagFMEGAPPLINE_RT* floats = MegaPPLineToFMegaPPLine(&mppl);
    POINT even[5];
    ASSERT_EQ(DistributeOnPath(floats, 5, even, nullptr), 5);
    Delete(floats);
    // Summed here from the points instead of taken from FirstContourLength, so an error there
    // cannot hide one in DistributeOnPath. Five points leave four gaps, so point j belongs at j
    // quarters of the length.
    double length = 0;
    for (int k = 0; k + 1 < n; ++k) length += std::hypot(points[k + 1].x - points[k].x, points[k + 1].y - points[k].y);
    for (int j = 0; j < 5; ++j) {
      cases << "at";
      put_points();
      cases << ' ' << length / 4 * j << ' ' << even[j].x << ' ' << even[j].y << '\n';
    }
    POINT c[4];
    for (POINT& q : c) q = POINT{coordinate(random) / 3, coordinate(random) / 3};
    const POINT p{coordinate(random) / 3, coordinate(random) / 3};
    const int tolerance = 5 + static_cast<int>(random() % 200);
    cases << "bezier " << p.x << ' ' << p.y << ' ' << tolerance << ' ' << IsOnBezier(c[0], c[1], c[2], c[3], p, tolerance, nullptr, nullptr);
    for (const POINT& q : c) cases << ' ' << q.x << ' ' << q.y;
    cases << '\n';
  }
  EXPECT_EQ(PythonVerdict(kPaths, cases.str()), "bad 0\n");
}

TEST(PathGeometry, BezierHitsSmoothingOffsetsAndQuadMapping) {
  const Cubic arch{{{0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}}};
  double t = -1;
  POINT nearest{};
  // The arch's top, at t = 0.5, is (1500, 2250), since 3/4 of 3000 is 2250. The tested point is 10
  // units off it, within the 20 allowed; the miss below is 850 off.
  ASSERT_EQ(IsOnBezier(arch.p[0], arch.p[1], arch.p[2], arch.p[3], {1500, 2260}, 20, &t, &nearest), 1);
  EXPECT_NEAR(t, 0.5, 1e-3);
  EXPECT_EQ(nearest.x, 1500);
  EXPECT_EQ(nearest.y, 2250);
  EXPECT_EQ(IsOnBezier(arch.p[0], arch.p[1], arch.p[2], arch.p[3], {1500, 3100}, 20, &t, nullptr), 0);

  // A freehand circle whose ends lie 5 units apart closes; 6 apart it stays open.
  for (const int gap : {5, 6}) {
    std::vector<POINT> track;
    for (int i = 0; i <= 100; ++i) {
      const double a = 2 * std::numbers::pi * i / 100;
      track.push_back(POINT{static_cast<LONG>(std::lround(1000 * std::cos(a))), static_cast<LONG>(std::lround(1000 * std::sin(a)))});
    }
    // The last sample falls back on the first at (1000, 0), so it is replaced to leave a gap of
    // exactly 5 or 6 units.
    track.back() = POINT{track.front().x + gap, track.front().y};
    tagMEGAPLINE_RT out{};
    SmoothIt(track.data(), static_cast<int>(track.size()), 4, out);
    ASSERT_GT(out.count, 1);
    EXPECT_EQ(out.flags, gap == 5 ? 1u : 0u) << gap;
    EXPECT_EQ(out.points[out.count - 1].x == out.points[0].x, gap == 5) << gap;
    // SmoothIt allocates both arrays and leaves them to the caller.
    delete[] out.points;
    delete[] out.kinds;
  }

  const tagFPOINT run[3] = {{0, 0}, {100, 0}, {100, 50}};
  tagFPOINT left[4], right[4];
  // Each segment fills two entries per side, so three points need four. A width of 10 puts the
  // sides 5 away: the first segment runs along x with its left side at y = -5, and the second runs
  // along y at x = 100 with its left side at 105, from index 2 on.
  OffsetSegmentsF(left, right, run, 3, 10, 0, 1);
  EXPECT_FLOAT_EQ(left[0].y, -5);
  EXPECT_FLOAT_EQ(right[1].y, 5);
  EXPECT_FLOAT_EQ(left[2].x, 105);
  // A flat nib held along the first segment is stretched across it to the ratio's share.
  OffsetSegmentsF(left, right, run, 3, 10, 0, 0.5f);
  EXPECT_NEAR(left[0].y, 2.5f, 1e-3);
  EXPECT_NEAR(left[0].x, 0, 1e-3);
  EXPECT_NEAR(left[2].x, 105, 1e-2) << "across the second segment the nib is wider than the ratio's share";

  const POINT square[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  const POINT wide[4] = {{100, 200}, {2100, 200}, {2100, 700}, {100, 700}};
  // The point keeps its relative place: 0.25 across and 0.6 down the square become 100 + 0.25 ·
  // 2000 = 600 and 200 + 0.6 · 500 = 500.
  const POINT mapped = MapPointQuadToQuad(square, wide, {250, 600});
  EXPECT_NEAR(mapped.x, 600, 1);
  EXPECT_NEAR(mapped.y, 500, 1);
  const POINT kite[4] = {{0, 0}, {1200, 100}, {1000, 900}, {-100, 1000}};
  const POINT there = MapPointQuadToQuad(kite, square, {500, 500});
  // Going there and back must return to the start. The point in between is rounded to whole units,
  // so a few units of drift are allowed.
  const POINT back = MapPointQuadToQuad(square, kite, there);
  EXPECT_NEAR(back.x, 500, 3);
  EXPECT_NEAR(back.y, 500, 3);

  // Rounded, the four points are (0, 0), (0, 0), (4, 1) and (4, 1). Repeated neighbours collapse,
  // which leaves two. The second contour is null with a count of 0 and must survive as an empty
  // contour, not vanish.
  tagFPOINT first[4] = {{0.2f, 0.2f}, {0.4f, -0.4f}, {3.6f, 1}, {3.7f, 1.2f}};
  tagFPOINT* contours[2] = {first, nullptr};
  int32_t counts[2] = {4, 0};
  const FPPOLY floats{contours, counts, 2};
  MSPPOLY ints;
  FPPolyToMSPPoly(ints, floats);
  ASSERT_EQ(ints.count, 2);
  EXPECT_EQ(ints.counts[0], 2);
  EXPECT_EQ(ints.points[1].x, 4);
  EXPECT_EQ(ints.counts[1], 0);
  FreeMSPPOLY(ints);
}

}  // namespace

namespace {

// Each line: the cut from the start and from the end, the run's points, then what the trim
// kept; shapely's substring between the two distances is the same run (points that repeat
// their neighbour aside), and a run no longer than both cuts is emptied.
constexpr char kTrims[] = R"(
import sys
from shapely.geometry import LineString
from shapely.ops import substring
def plain(points):
    out = []
    for p in points:
        if not out or abs(p[0] - out[-1][0]) > 1e-6 or abs(p[1] - out[-1][1]) > 1e-6: out.append(p)
    return out
bad = []
for text in open(sys.argv[1]):
    v = [float(x) for x in text.split()]
    f, g, n = v[0], v[1], int(v[2]); run = list(zip(v[3:3 + 2 * n:2], v[4:3 + 2 * n:2]))
    m = int(v[3 + 2 * n]); kept = list(zip(v[4 + 2 * n::2], v[5 + 2 * n::2]))
    line = LineString(run)
    if f + g >= line.length: ok = m == 0
    else:
        want, got = plain(substring(line, f, line.length - g).coords), plain(kept)
        ok = len(want) == len(got) and all(abs(a[0] - b[0]) < 1e-2 and abs(a[1] - b[1]) < 1e-2 for a, b in zip(want, got))
    if not ok: bad.append(text.strip())
print('\n'.join(bad[:5]) + ('\n' if bad else '') + 'bad %d' % len(bad))
)";

// One open float run of the points, flattened as the renderer takes it.
struct FlatRun {
  // The parameter hides the member of the same name, hence this->points below: line must point at
  // the copy held here, not at the caller's vector. Flattening comes last because it reads line
  // through outline. The object is to be used where it was built, since a copy's pointers would
  // still lead into the first one.
  explicit FlatRun(const std::vector<tagFPOINT>& points) : kinds(points.size(), kKindLine), points(points) {
    kinds.back() = kKindEnd;
    line = {this->points.data(), kinds.data(), static_cast<int32_t>(points.size()), 0};
    flat = FMegaPPLineToFPPOLY(&outline);
  }
  ~FlatRun() { Delete(flat); }
  std::vector<int32_t> kinds;
  std::vector<tagFPOINT> points;
  tagFMEGAPLINE_RT line;
  tagFMEGAPPLINE_RT outline{&line, 1};
  FPPOLY flat;
};

TEST(PathGeometry, ArrowTrimsAgreeWithShapelysSubstring) {
  // The arrow's outline is empty. The cut follows from the pen's size and the scale, so a pointer
  // that is not null is enough to count as an arrow.
  tagFMEGAPLINE_RT arrow_line{};
  const tagFMEGAPPLINE_RT arrow{&arrow_line, 0};
  std::mt19937 random(301122);
  std::uniform_real_distribution<float> coordinate(-2000, 2000);
  std::ostringstream cases;
  cases.precision(9);
  for (int round = 0; round < 300; ++round) {
    std::vector<tagFPOINT> points(2 + random() % 7);
    for (tagFPOINT& p : points) p = tagFPOINT{coordinate(random), coordinate(random)};
    if (round % 5 == 0) points[1] = points[0];  // a piece without length
    FlatRun run(points);
    const float scale = 0.5f + static_cast<float>(random() % 4);
    // In each seven rounds one lacks the start arrow and one the end arrow, so a cut at a single
    // end is covered too.
    const bool start = round % 7 != 1, end = round % 7 != 2;
    const tagPenStylePack pen{nullptr, start ? &arrow : nullptr, static_cast<float>(random() % 900),
                              end ? &arrow : nullptr, static_cast<float>(random() % 900), 1};
    // Shortens run.flat in place. The case line therefore writes the untouched points as input and
    // run.flat as what was kept. An arrow of size 400 at scale 1.5 cuts 600 units, and long cuts
    // on short runs reach the emptied case.
    TrimEndsForArrows(run.flat, &run.outline, &pen, scale);
    cases << (start ? pen.start_size * scale : 0) << ' ' << (end ? pen.end_size * scale : 0) << ' ' << points.size();
    for (const tagFPOINT& p : points) cases << ' ' << p.x << ' ' << p.y;
    cases << ' ' << run.flat.counts[0];
    for (int32_t j = 0; j < run.flat.counts[0]; ++j) cases << ' ' << run.flat.contours[0][j].x << ' ' << run.flat.contours[0][j].y;
    cases << '\n';
  }
  EXPECT_EQ(PythonVerdict(kTrims, cases.str()), "bad 0\n");

  // What keeps a run whole: a closed outline, no arrow set, arrows of no size, a scale of 0.
  const std::vector<tagFPOINT> square = {{0, 0}, {100, 0}, {100, 100}, {0, 0}};
  const struct {
    const char* what;
    bool closed;
    const tagFMEGAPPLINE_RT* arrows;
    float size, scale;
  } whole[] = {{"closed", true, &arrow, 10, 1}, {"no arrows", false, nullptr, 10, 1},
               {"arrows of no size", false, &arrow, 0, 1}, {"scale 0", false, &arrow, 10, 0}};
  for (const auto& c : whole) {
    FlatRun run(square);
    // Set after the run was flattened, so the trim has to learn that the outline is closed from
    // run.outline and not from the flat points.
    run.line.flags = c.closed ? 1 : 0;
    const tagPenStylePack pen{nullptr, c.arrows, c.size, c.arrows, c.size, 1};
    TrimEndsForArrows(run.flat, &run.outline, &pen, c.scale);
    ASSERT_EQ(run.flat.counts[0], 4) << c.what;
    // A cut of 10 at both ends would move the start to x = 10 and the end to about y = 7, so these
    // two coordinates show whether the run was touched.
    EXPECT_FLOAT_EQ(run.flat.contours[0][0].x, 0) << c.what;
    EXPECT_FLOAT_EQ(run.flat.contours[0][3].y, 0) << c.what;
  }
}

// A fill's data with its centre at the given fractions of the bounds.
std::vector<uint8_t> FillCentredAt(float x, float y) {
  // The two floats are copied in bytewise, so their offsets need no particular alignment in the
  // buffer.
  std::vector<uint8_t> data(40, 0);
  std::memcpy(data.data() + kFillCentreXAt, &x, sizeof x);
  std::memcpy(data.data() + kFillCentreYAt, &y, sizeof y);
  return data;
}

// A square whose left side is cut into pieces: seen from inside every edge turns one way;
// seen from the left, each piece of that side turns against the others, and more than three
// of them in a row make the outline no star. The first edge that turns enough sets the way.
TEST(PathGeometry, StarShapeSeenFromTheFillCentre) {
  // The contours are closed implicitly. The edge from the last point back to (0, 0) is the fourth
  // piece here and the third in the next one.
  const std::vector<POINT> four = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 150}, {0, 100}, {0, 50}};
  const std::vector<POINT> three = {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 133}, {0, 66}};
  const std::vector<POINT> four_first = {{0, 200}, {0, 150}, {0, 100}, {0, 50}, {0, 0}, {200, 0}, {200, 200}};
  const RECT bounds{0, 0, 200, 200};
  const struct {
    const char* what;
    const std::vector<POINT>& contour;
    // A fraction of the bounds' width: 0.5 is x = 100, in the middle, and -1 is x = -200, left of
    // the square. The centre's y stays at half the height.
    float cx;
    int expected;
  } cases[] = {{"four pieces from inside", four, 0.5f, 1},
               {"four pieces from the left", four, -1.0f, 0},
               {"three pieces from the left", three, -1.0f, 1},
               {"four pieces first, from the left: the other three edges turn against", four_first, -1.0f, 1}};
  for (const auto& c : cases) {
    std::vector<POINT> points = c.contour;
    int32_t count = static_cast<int32_t>(points.size());
    const MSPPOLY flat{points.data(), &count, 1};
    const std::vector<uint8_t> fill = FillCentredAt(c.cx, 0.5f);
    EXPECT_EQ(IsStarShapedFromCentre(&flat, fill.data(), &bounds), c.expected) << c.what;
  }
  const std::vector<uint8_t> fill = FillCentredAt(0.5f, 0.5f);
  // No outline gives 0, the same answer as an outline that is no star.
  EXPECT_EQ(IsStarShapedFromCentre(nullptr, fill.data(), &bounds), 0);
}

}  // namespace
