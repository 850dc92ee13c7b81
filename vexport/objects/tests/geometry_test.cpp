// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry helpers as properties over generated cases: a rotation undone by the opposite one,
// crossings that lie on both lines, and the answers for shared ends, parallels and points.
#include "vexport/objects/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

using namespace vexport::objects;

// Distance of p from the infinite line through a and b.
double DistanceFromLine(POINT a, POINT b, POINT p) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::abs(dy * (p.x - a.x) - dx * (p.y - a.y)) / std::hypot(dx, dy);
}

TEST(Geometry, RotatingBackReturnsWithinAUnitPerProduct) {
  std::mt19937 random(89);
  std::uniform_int_distribution<int32_t> coordinate(-2000000, 2000000);
  std::uniform_real_distribution<float> angle(-360, 360);
  for (int i = 0; i < 2000; ++i) {
    const POINT centre{coordinate(random), coordinate(random)};
    const POINT start{coordinate(random), coordinate(random)};
    const float a = angle(random);
    POINT p = start;
    geoRotatePoint(centre, a, &p);
    // The distance from the centre is kept within the truncations.
    const double before = std::hypot(start.x - centre.x, start.y - centre.y);
    EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), before, 2.0 + before * 1e-6);
    geoRotatePoint(centre, -a, &p);
    // Two truncated products per coordinate on each way, plus float sine and cosine.
    EXPECT_LE(std::abs(p.x - start.x), 4 + before * 2e-7) << i;
    EXPECT_LE(std::abs(p.y - start.y), 4 + before * 2e-7) << i;
  }
}

TEST(Geometry, RotationsTurnAntiClockwiseOnThePage) {
  POINT p{1000, 0};
  geoRotatePoint(POINT{0, 0}, 90, &p);  // 90 degrees points to -y
  EXPECT_NEAR(p.x, 0, 1);
  EXPECT_EQ(p.y, -1000);
  POINT a{0, 500}, b{-500, 0}, c{500, 0}, d{0, -500};
  geoRotatePoints4(POINT{0, 0}, 180, &a, &b, &c, &d);
  EXPECT_NEAR(a.y, -500, 1);
  EXPECT_NEAR(b.x, 500, 1);
  geoRotatePoints2(POINT{100, 100}, 90, &c, &d);
  EXPECT_NEAR(c.x, 0, 1);  // (-500, 0) is 600 left of and 100 above the centre
  EXPECT_NEAR(c.y, 700, 1);
}

TEST(Geometry, CrossingsLieOnBothLines) {
  std::mt19937 random(37500);
  std::uniform_int_distribution<int32_t> coordinate(-1000000, 1000000);
  int met = 0;
  for (int i = 0; i < 4000; ++i) {
    const POINT a1{coordinate(random), coordinate(random)}, a2{coordinate(random), coordinate(random)};
    const POINT b1{coordinate(random), coordinate(random)}, b2{coordinate(random), coordinate(random)};
    POINT out;
    const int32_t hit = geoIntersectSegments(a1, a2, b1, b2, &out);
    POINT lines;
    geoIntersectLines(a1, a2, b1, b2, &lines);
    if (std::hypot(a2.x - a1.x, a2.y - a1.y) < 100 || std::hypot(b2.x - b1.x, b2.y - b1.y) < 100) continue;
    const double sine = std::abs(static_cast<double>(a2.x - a1.x) * (b2.y - b1.y) - static_cast<double>(a2.y - a1.y) * (b2.x - b1.x)) /
                        (std::hypot(a2.x - a1.x, a2.y - a1.y) * std::hypot(b2.x - b1.x, b2.y - b1.y));
    if (sine < 0.05) continue;  // nearly parallel: a unit off along one line is far from the other
    if (hit) {
      ++met;
      EXPECT_LT(DistanceFromLine(a1, a2, out), 1.5) << i;
      EXPECT_LT(DistanceFromLine(b1, b2, out), 1.5 / sine) << i;
      // Within both segments' boxes, give or take the thousandth of a length that still counts.
      const double slack_a = 1 + 0.001 * std::hypot(a2.x - a1.x, a2.y - a1.y);
      const double slack_b = 1 + 0.001 * std::hypot(b2.x - b1.x, b2.y - b1.y);
      EXPECT_GE(out.x, std::min(a1.x, a2.x) - slack_a);
      EXPECT_LE(out.x, std::max(a1.x, a2.x) + slack_a);
      EXPECT_GE(out.y, std::min(b1.y, b2.y) - slack_b);
      EXPECT_LE(out.y, std::max(b1.y, b2.y) + slack_b);
    }
    EXPECT_LT(DistanceFromLine(a1, a2, lines), 1.5 / sine) << i;
    EXPECT_LT(DistanceFromLine(b1, b2, lines), 1.5) << i;
  }
  EXPECT_GT(met, 100);  // the generator does produce crossings
}

TEST(Geometry, SharedEndsParallelsAndPointsHaveFixedAnswers) {
  struct Case {
    POINT a1, a2, b1, b2;
    int32_t hit;
    POINT out;
  };
  const Case cases[] = {
      {{0, 0}, {10, 10}, {10, 10}, {20, 0}, 1, {10, 10}},      // shared end
      {{10, 10}, {0, 0}, {20, 0}, {10, 10}, 1, {10, 10}},
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, 0, {kNoPoint, kNoPoint}},  // parallel
      {{3, 3}, {3, 3}, {0, 0}, {9, 9}, 0, {kNoPoint, kNoPoint}},    // a point, not a segment
      {{0, 0}, {10, 0}, {5, -5}, {5, 5}, 1, {5, 0}},
      {{0, 0}, {10, 0}, {20, -5}, {20, 5}, 0, {20, 0}},  // lines cross beyond the segment: written all the same
      {{0, 0}, {1000, 0}, {1000, -5}, {1000, 5}, 1, {1000, 0}},
  };
  for (const Case& c : cases) {
    POINT out;
    EXPECT_EQ(geoIntersectSegments(c.a1, c.a2, c.b1, c.b2, &out), c.hit) << c.b1.x;
    EXPECT_EQ(out.x, c.out.x) << c.b1.x;
    EXPECT_EQ(out.y, c.out.y) << c.b1.x;
  }
  WidePoint out;
  geoIntersectLines64({0, 0}, {10, 0}, {0, 5}, {10, 5}, &out);  // parallel
  EXPECT_EQ(out.x, kNoPoint);
  EXPECT_EQ(out.y, kNoPoint);
  geoIntersectLines64({0, 0}, {10, 10}, {5, 0}, {15, 10}, &out);
  EXPECT_EQ(out.y, kNoPoint);
  geoIntersectLines64({0, 0}, {4000000000, 4000000000}, {0, 4000000000}, {4000000000, 0}, &out);
  EXPECT_EQ(out.x, 2000000000);
  EXPECT_EQ(out.y, 2000000000);
  EXPECT_EQ(geoMidPoint(POINT{-3, 4}, POINT{0, 7}).x, -1);
}

}  // namespace
