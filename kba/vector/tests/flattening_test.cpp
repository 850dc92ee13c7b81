// SPDX-License-Identifier: GPL-3.0-or-later
// Curve flattening: the step choice as its table, the flattened points of seeded random cubics
// against a dense numpy evaluation (each point on the curve, the run within the chord bound of
// its step), the duplicate rules, and poly-polylines with lines, cubics and quadratics.
#include "kba/vector/geometry/flattening.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <sstream>
#include <vector>

#include "kba/vector/tests/python_oracle.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime calls these on every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

// Each line: the four control points, then the flattened points. Python evaluates the cubic at
// 4001 parameters: every flattened point lies on the curve (within float rounding), and every
// curve point lies within the chord bound h²/8 · 6 · max|second difference| of the run, h the
// largest parameter step taken.
constexpr char kDense[] = R"(
import sys, numpy as np
bad = []
t = np.linspace(0, 1, 4001)[:, None]
for line in open(sys.argv[1]):
    v = np.array([float(x) for x in line.split()]).reshape(-1, 2)
    p, run = v[:4], v[4:]
    curve = (1 - t) ** 3 * p[0] + 3 * t * (1 - t) ** 2 * p[1] + 3 * t ** 2 * (1 - t) * p[2] + t ** 3 * p[3]
    on = max(np.min(np.hypot(*(curve - q).T)) for q in run)
    scale = np.abs(p).max() + 1
    a, b = run[:-1], run[1:]
    d = b - a; length2 = (d ** 2).sum(1); length2[length2 == 0] = 1
    s = np.clip(((curve[:, None, :] - a) * d).sum(2) / length2, 0, 1)
    dist = np.hypot(*(curve[:, None, :] - (a + s[..., None] * d)).transpose(2, 0, 1)).min(1).max()
    m = int(np.abs(np.diff(p, axis=0)).sum() + 0.5)
    h = (16 if m <= 5 else 8 if m <= 10 else 4 if m <= 15 else 2 if m <= 20 else 1) / 32
    second = max(np.hypot(*(p[0] - 2 * p[1] + p[2])), np.hypot(*(p[1] - 2 * p[2] + p[3])))
    bound = h * h / 8 * 6 * second
    if on > 1e-5 * scale or dist > bound + 1e-5 * scale: bad.append('%s on %g chord %g bound %g' % (line.strip()[:60], on, dist, bound))
print('\n'.join(bad[:5]) + ('\n' if bad else '') + 'bad %d' % len(bad))
)";

// Writes one line per cubic, its four control points followed by the flattened ones, and lets the
// script judge them all in one run. The fixed seed gives the same cubics every time, so a reported
// line can be reproduced.
TEST(Flattening, CubicsAgreeWithADenseEvaluation) {
  std::mt19937 random(122);
  std::uniform_real_distribution<float> coordinate(-40, 40);
  std::ostringstream cases;
  // Nine significant digits carry a float through text without loss, so the script sees the very
  // values that were computed.
  cases.precision(9);
  for (int i = 0; i < 150; ++i) {
    // Coordinates reach 4, 40 or 2000 in turn, so the control polygons run from short to very
    // long.
    const float scale = i % 3 == 0 ? 0.1f : i % 3 == 1 ? 1.0f : 50.0f;  // every step size
    tagFPOINT p[4];
    for (tagFPOINT& q : p) q = tagFPOINT{coordinate(random) * scale, coordinate(random) * scale};
    // The finest step is 1/32 of the parameter range, which gives 32 pieces and 33 points. That is
    // the largest run a flattener writes, so 33 is the size for every output array here.
    tagFPOINT out[33];
    const int count = RenderBezier(p, out);
    // With a null output the call returns an upper bound. The real run may be shorter, because
    // points that repeat are dropped.
    ASSERT_LE(count, RenderBezier(p, nullptr));
    for (const tagFPOINT& q : p) cases << q.x << ' ' << q.y << ' ';
    for (int k = 0; k < count; ++k) cases << out[k].x << ' ' << out[k].y << ' ';
    cases << '\n';
  }
  EXPECT_EQ(PythonVerdict(kDense, cases.str()), "bad 0\n");
}

// A cubic along x whose control polygon measures m.
int CountFor(float m, bool bound) {
  // Three steps of m / 3 along x add up to m. The points lie in order on a line, so none repeats
  // and the bound equals the written count.
  const tagFPOINT p[4] = {{0, 0}, {m / 3, 0}, {2 * m / 3, 0}, {m, 0}};
  tagFPOINT out[33];
  return RenderBezier(p, bound ? nullptr : out);
}

TEST(Flattening, TheStepFollowsTheMeasureOfTheControlPolygon) {
  // The measure is rounded to a whole number before the choice: 5.4 becomes 5 and gives 3 points,
  // 5.6 becomes 6 and gives 5. Each further bracket, up to 10, 15 and 20, halves the step until 33
  // points are reached.
  const struct {
    float measure;
    int count;
  } steps[] = {{0.4f, 3}, {5, 3}, {5.4f, 3}, {5.6f, 5}, {10, 5}, {11, 9}, {15, 9}, {16, 17}, {20, 17}, {21, 33}, {500, 33}};
  for (const auto& step : steps) {
    EXPECT_EQ(CountFor(step.measure, true), step.count) << step.measure;
    EXPECT_EQ(CountFor(step.measure, false), step.count) << step.measure;
  }
  const tagFPOINT five[4] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}};  // 2 + 3 + 2 = 7: step 8, but 5 below
  tagFPOINT out[33];
  const tagFPOINT small[4] = {{0, 0}, {1, 0}, {2, 2}, {2, 2}};  // measure 1 + 3 + 0 = 4
  // Three points mean t = 0, 0.5 and 1, so out[1] is the middle sample: 0.375 + 0.75 + 0.25 =
  // 1.375.
  ASSERT_EQ(RenderBezier(small, out), 3);
  EXPECT_FLOAT_EQ(out[1].x, 0.125f * 0 + 0.375f * 1 + 0.375f * 2 + 0.125f * 2) << "the sample at t = 0.5";
  EXPECT_EQ(RenderBezier(five, nullptr), 5);
  // A curve without extent samples the same point each time. The float form keeps one of them,
  // while the integer form adds the end again and returns 2.
  const tagFPOINT same[4] = {{3, 3}, {3, 3}, {3, 3}, {3, 3}};
  POINT whole[33];
  EXPECT_EQ(RenderBezier(same, out), 1);
  EXPECT_EQ(RenderBezierToInt(same, whole), 2) << "the end point is always written";
  const tagFPOINT quad[3] = {{0, 0}, {10, 10}, {20, 0}};
  EXPECT_EQ(RenderQuadBezier(quad, out), RenderQuadBezier(quad, nullptr));
  EXPECT_FLOAT_EQ(out[0].x, 0);
  // The integer form drops no repeats. At t = 1/32 and 2/32 the curve is near (0.63, 0.61) and
  // (1.25, 1.17), which both round to (1, 1), yet all 33 points are there.
  EXPECT_EQ(RenderQuadBezierToInt(quad, whole), 33);
  EXPECT_EQ(whole[32].x, 20);
}

TEST(Flattening, PolyPolylinesWalkTheirKinds) {
  // A line into a cubic that starts at the line's end: the shared point once.
  POINT points[] = {{0, 0}, {100, 0}, {130, 50}, {170, 50}, {200, 0}};
  int32_t kinds[] = {1, 2, 3, 4, 100};
  const tagMEGAPLINE_RT line{points, kinds, 5, 0};
  POLYGON polygon = MEGAPLINEToPOLYGON(&line);
  ASSERT_GT(polygon.count, 3);
  // The size function gives an upper bound, since it does not know which points will be dropped as
  // repeats.
  EXPECT_LE(polygon.count, GetMEGAPLINEPolygonSize(&line));
  int shared = 0;
  for (int32_t i = 0; i < polygon.count; ++i) shared += polygon.points[i].x == 100 && polygon.points[i].y == 0;
  EXPECT_EQ(shared, 1);
  EXPECT_EQ(polygon.points[polygon.count - 1].x, 200);
  EXPECT_NE(polygon.points[polygon.count - 2].x, 200) << "the end is not repeated";
  Delete(polygon);

  // Two controls in a row: two quadratics joined at their midpoint (60, 30).
  POINT quad_points[] = {{0, 0}, {40, 40}, {80, 20}, {120, 0}};
  int32_t quad_kinds[] = {5, 6, 6, 100};
  const tagMEGAPLINE_RT quad{quad_points, quad_kinds, 4, 0};
  // The set stores a pointer that is not const, hence the cast; the call reads the line and the
  // case still owns the arrays.
  const tagMEGAPPLINE_RT mppl{const_cast<tagMEGAPLINE_RT*>(&quad), 1};
  MSPPOLY polygons;
  MegaPPLineToMSPPOLY(&polygons, &mppl);
  ASSERT_EQ(polygons.count, 1);
  EXPECT_LE(polygons.counts[0], GetMPPLinePolygonSize(&mppl));
  // Unlike the cubic above, which shares its start with the line before it, each quadratic writes
  // both its first and its last point.
  int joins = 0;
  for (int32_t i = 0; i < polygons.counts[0]; ++i) joins += polygons.points[i].x == 60 && polygons.points[i].y == 30;
  EXPECT_EQ(joins, 2) << "each quadratic writes the join";
  EXPECT_EQ(polygons.points[polygons.counts[0] - 1].x, 120);
  FreeMSPPOLY(polygons);
  // The set still holds the pointers freed just above. A null source must overwrite them with an
  // empty set rather than leave them.
  MegaPPLineToMSPPOLY(&polygons, nullptr);
  EXPECT_EQ(polygons.count, 0);
  EXPECT_EQ(polygons.points, nullptr);
  EXPECT_EQ(GetMPPLinePolygonSize(nullptr), 0);
}

}  // namespace

namespace {

TEST(Flattening, FloatPolyPolylinesIntoPolygonSets) {
  // One contour whose points all round to (1, 1), and one line into a cubic.
  tagFPOINT tiny[3] = {{1.1f, 1.2f}, {0.9f, 1.4f}, {1.3f, 0.8f}};
  int32_t tiny_kinds[3] = {1, 1, 100};
  tagFPOINT curve[5] = {{0, 0}, {100.2f, 0}, {130, 50}, {170, 50}, {200, 0}};
  int32_t curve_kinds[5] = {1, 2, 3, 4, 100};
  tagFMEGAPLINE_RT lines[2] = {{tiny, tiny_kinds, 3, 0}, {curve, curve_kinds, 5, 0}};
  const tagFMEGAPPLINE_RT mppl{lines, 2};
  FPPOLY polygons = FMegaPPLineToFPPOLY(&mppl);
  ASSERT_EQ(polygons.count, 2);
  EXPECT_EQ(polygons.counts[0], 0) << "one point kept, under 2";
  EXPECT_FLOAT_EQ(polygons.contours[0][0].x, 1.1f);
  ASSERT_GT(polygons.counts[1], 3);
  EXPECT_LE(polygons.counts[1], GetFMPLinePolygonSize(&mppl, 1) + 1);
  EXPECT_FLOAT_EQ(polygons.contours[1][1].x, 100.2f) << "the curve's start replaced the line's end";
  EXPECT_FLOAT_EQ(polygons.contours[1][polygons.counts[1] - 1].x, 200);
  Delete(polygons);

  MSPPOLY* whole = FMegaPPLineToMSPPOLY(&mppl);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->counts[0], 3) << "integer runs keep every point";
  // All contours share one point array, so the second starts after the 3 points of the first and
  // its last point is at 3 + counts[1] - 1.
  EXPECT_EQ(whole->points[3 + whole->counts[1] - 1].x, 200) << "a float cubic always writes its end";
  DestroyMSPPOLY(whole);
  // A set without lines gives a null pointer in the integer form, so callers must check before
  // they read counts.
  const tagFMEGAPPLINE_RT empty{lines, 0};
  EXPECT_EQ(FMegaPPLineToMSPPOLY(&empty), nullptr);
  EXPECT_EQ(FMegaPPLineToFPPOLY(nullptr).count, 0);
}

}  // namespace

namespace {

TEST(Flattening, ContourViewsPointIntoThePolygonSet) {
  POINT a[] = {{0, 0}, {10, 0}, {10, 10}};
  POINT b[] = {{50, 50}, {60, 50}, {70, 80}, {90, 90}, {50, 50}};
  int32_t a_kinds[] = {1, 1, 100}, b_kinds[] = {1, 2, 3, 4, 100};
  tagMEGAPLINE_RT lines[2] = {{a, a_kinds, 3, 0}, {b, b_kinds, 5, 1}};
  const tagMEGAPPLINE_RT mppl{lines, 2};
  MSPPOLY polygons;
  MegaPPLineToMSPPOLY(&polygons, &mppl);
  MSPPOLYCONTOURS view;
  // Returns its first argument, so the call can stand inside an expression.
  ASSERT_EQ(GetMSPPOLYContours(&view, &polygons), &view);
  ASSERT_EQ(view.count, 2);
  EXPECT_EQ(view.starts[0], polygons.points);
  // The second start is the first one moved on by the first contour's count; the points themselves
  // are not copied.
  EXPECT_EQ(view.starts[1], polygons.points + polygons.counts[0]);
  EXPECT_EQ(view.starts[1][0].x, 50);
  EXPECT_EQ(view.counts[1], polygons.counts[1]);
  EXPECT_NE(view.counts, polygons.counts) << "the counts are a copy";
  // Both arrays of the view belong to the caller and are freed apart from the set. The starts
  // point into the set's own points, so the view must not be used after FreeMSPPOLY.
  delete[] view.starts;
  delete[] view.counts;
  FreeMSPPOLY(polygons);
  const MSPPOLY empty{nullptr, nullptr, 0};
  // The view still holds the arrays deleted above, so an empty set has to reset it, and then there
  // is nothing to free.
  GetMSPPOLYContours(&view, &empty);
  EXPECT_EQ(view.count, 0);
  EXPECT_EQ(view.starts, nullptr);
  EXPECT_EQ(GetFMPPLinePolygonSize(nullptr), 0);
}

TEST(Flattening, QuadraticsFromSeparatePointsMatchTheArrayForms) {
  const tagFPOINT f[3] = {{0.25f, 0}, {40.5f, 80}, {100, 3.75f}};
  const POINT i[3] = {{0, 0}, {40, 80}, {100, 4}};
  tagFPOINT fa[33], fb[33];
  POINT ia[33], ib[33];
  // The separate-point forms must return the same count and the same coordinates as the array
  // forms. The loop compares x of the float results and y of the integer ones.
  const int n = RenderQuadBezier(f, fa);
  ASSERT_EQ(RenderQuadBezier3(f[0], f[1], f[2], fb), n);
  ASSERT_EQ(RenderQuadBezier3ToInt(f[0], f[1], f[2], ib), RenderQuadBezierToInt(f, ia));
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(fa[k].x, fb[k].x);
    EXPECT_EQ(ia[k].y, ib[k].y);
  }
  const int m = RenderQuadBezierInt(i, ia);
  ASSERT_EQ(RenderQuadBezierInt3(i[0], i[1], i[2], ib), m);
  for (int k = 0; k < m; ++k) EXPECT_EQ(ia[k].x, ib[k].x);
  // Null asks for the bound here too. The control polygon measures 40.25 + 80 + 59.5 + 76.25 =
  // 256, far above 20, hence the finest step.
  EXPECT_EQ(RenderQuadBezier3(f[0], f[1], f[2], nullptr), 33);
}

#if defined(__SANITIZE_ADDRESS__)
// Atomic because the hook runs in whichever thread allocates.
std::atomic<long> allocations{0};
void CountAllocation(const volatile void*, size_t) { ++allocations; }
void IgnoreFree(const volatile void*) {}
#endif

// The flatteners run for every curve of every drawn path: they take no memory of their own.
TEST(Flattening, TheFlattenersAllocateNothing) {
#if defined(__SANITIZE_ADDRESS__)
  // Static, so the hooks are installed once per process even when the test is repeated. The
  // installer returns 0 when it has no place left for them.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
  ASSERT_TRUE(installed);
  std::mt19937 random(30122);
  // All buffers get their full size before the count is first read, so their own allocations do
  // not show in the difference.
  std::vector<tagFPOINT> f(4);
  std::vector<POINT> p(4);
  std::vector<tagFPOINT> fout(33);
  std::vector<POINT> out(33);
  const long before = allocations.load();
  for (int round = 0; round < 200; ++round) {
    for (int k = 0; k < 4; ++k) {
      // Cast to LONG before 100 is taken off, so the subtraction is signed and the coordinates run
      // from -100 to 99.
      p[k] = POINT{static_cast<LONG>(random() % 200) - 100, static_cast<LONG>(random() % 200) - 100};
      f[k] = tagFPOINT{static_cast<float>(p[k].x) / 3, static_cast<float>(p[k].y) / 7};
    }
    RenderBezier(f.data(), fout.data());
    RenderBezierInt(p.data(), out.data());
    RenderBezierToInt(f.data(), out.data());
    RenderQuadBezier(f.data(), fout.data());
    RenderQuadBezierToInt(f.data(), out.data());
    RenderQuadBezierInt(p.data(), out.data());
    RenderQuadBezier3(f[0], f[1], f[2], fout.data());
    RenderQuadBezier3ToInt(f[0], f[1], f[2], out.data());
    RenderQuadBezierInt3(p[0], p[1], p[2], out.data());
  }
  EXPECT_EQ(allocations.load() - before, 0);
  // The count sees allocations at all.
  delete new int(1);
  // Without this a hook that never fires would let the check above pass for the wrong reason.
  EXPECT_GT(allocations.load() - before, 0);
#else
  GTEST_SKIP() << "the allocation count comes with the address sanitizer's hooks";
#endif
}

}  // namespace

namespace {

// Integer points pass through as they are: adding 0.5 and cutting toward zero would move every
// negative one by a unit and open gaps between segments.
TEST(Flattening, IntegerPointsBelowZeroStayWhereTheyAre) {
  // The first four points are a cubic with its end at (-100, -900), and two lines follow. The run
  // therefore closes with three known points, found at n - 3, n - 2 and n - 1.
  POINT points[] = {{-988, -5}, {-500, -700}, {-400, -800}, {-100, -900}, {-7, -3}, {-2000, -3}};
  int32_t kinds[] = {2, 3, 4, 1, 1, 100};
  tagMEGAPLINE_RT line{points, kinds, 6, 0};
  const tagMEGAPPLINE_RT mppl{&line, 1};
  MSPPOLY polygons;
  MegaPPLineToMSPPOLY(&polygons, &mppl);
  ASSERT_EQ(polygons.count, 1);
  const int32_t n = polygons.counts[0];
  // Makes sure that the index n - 3 used below is not negative.
  ASSERT_GE(n, 3);
  // With 0.5 added and the fraction cut off, -988 would become -987.5 and then -987, and the -5
  // below it would become -4.
  EXPECT_EQ(polygons.points[0].x, -988);
  EXPECT_EQ(polygons.points[0].y, -5);
  EXPECT_EQ(polygons.points[n - 3].x, -100) << "the cubic's end";
  EXPECT_EQ(polygons.points[n - 3].y, -900);
  EXPECT_EQ(polygons.points[n - 2].x, -7);
  EXPECT_EQ(polygons.points[n - 1].x, -2000);
  FreeMSPPOLY(polygons);
  const POINT quadratic[3] = {{-15, -25}, {-400, -80}, {-3, -9}};
  POINT out[33];
  // The count tells where the last point stands, and both ends must be the control points
  // unchanged.
  const int written = RenderQuadBezierInt(quadratic, out);
  EXPECT_EQ(out[0].x, -15);
  EXPECT_EQ(out[0].y, -25);
  EXPECT_EQ(out[written - 1].x, -3);
  EXPECT_EQ(out[written - 1].y, -9);
}

}  // namespace
