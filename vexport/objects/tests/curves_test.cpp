// SPDX-License-Identifier: GPL-3.0-or-later
// Curves and shape outlines: flattened Bezier points against numpy's evaluation of the same
// curves, and the point counts and shapes of ellipses, shaped rectangles, stars and polygons.
#include "vexport/objects/curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using namespace vexport::objects;

struct Curve {
  POINT p[4];
};

// numpy's points of each curve at t = k/30 (k = 0..30), each coordinate rounded half up.
std::vector<POINT> NumpyFlattened(const std::vector<Curve>& curves) {
  std::ostringstream controls;
  for (const Curve& c : curves)
    for (const POINT& p : c.p) controls << p.x << " " << p.y << " ";
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import numpy as np,sys\n"
       "c=np.array(sys.argv[1].split(),dtype=np.float64).reshape(-1,4,2)\n"
       "t=np.arange(31)/30.0; u=1-t\n"
       "w=np.stack([u**3,3*t*u**2,3*t**2*u,t**3],axis=1)\n"
       "p=np.trunc(np.einsum('kj,cjd->ckd',w,c)+0.5).astype(np.int64)\n"
       "print(' '.join(str(v) for v in p.ravel()))\n",
       controls.str()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream in(run.out);
  std::vector<POINT> points;
  LONG x, y;
  while (in >> x >> y) points.push_back({x, y});
  return points;
}

TEST(Curves, FlattenedPointsMatchNumpy) {
  std::mt19937 random(37);
  std::uniform_int_distribution<int32_t> coordinate(-200000, 200000);
  std::vector<Curve> curves(40);
  for (Curve& c : curves)
    for (POINT& p : c.p) p = {coordinate(random), coordinate(random)};
  const std::vector<POINT> expected = NumpyFlattened(curves);
  ASSERT_EQ(expected.size(), curves.size() * 31);
  for (size_t i = 0; i < curves.size(); ++i) {
    const POINT* p = curves[i].p;
    POINT out[31];
    geoFlattenBezier(out, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
    for (int k = 0; k <= 30; ++k) {
      EXPECT_EQ(out[k].x, expected[i * 31 + k].x) << i << " " << k;
      EXPECT_EQ(out[k].y, expected[i * 31 + k].y) << i << " " << k;
    }
    // Splitting at a step of the flattening gives the same point within a unit (truncated sums).
    POINT b, q1, q2, r1, r2;
    geoSplitBezier(&b, p[0], p[1], p[2], p[3], &q1, &q2, &r1, &r2, 9 / 30.0f);
    EXPECT_NEAR(b.x, out[9].x, 2) << i;
    EXPECT_NEAR(b.y, out[9].y, 2) << i;
  }
}

TEST(Curves, EllipseHasOneHundredTwentyOnePointsThroughTheSideMidpoints) {
  const POINT c0{0, 0}, c1{4000, 0}, c2{4000, 2000}, c3{0, 2000};
  POINT out[121];
  geoEllipsePoints(c0, c1, c2, c3, out);
  const POINT quarters[] = {{2000, 0}, {4000, 1000}, {2000, 2000}, {0, 1000}, {2000, 0}};
  for (int j = 0; j <= 4; ++j) {
    EXPECT_EQ(out[30 * j].x, quarters[j].x) << j;
    EXPECT_EQ(out[30 * j].y, quarters[j].y) << j;
  }
  POINT corner{1000, 0}, end{1000, 1000};  // the quarter-arc share, not the common 0.5523
  geoCornerToBezier(POINT{0, 0}, &corner, &end);
  EXPECT_EQ(corner.x, 555);
  EXPECT_EQ(end.y, 445);
  for (const POINT& p : out) {
    const double e = std::pow((p.x - 2000) / 2000.0, 2) + std::pow((p.y - 1000) / 1000.0, 2);
    EXPECT_NEAR(e, 1.0, 0.01) << p.x << "," << p.y;  // on the ellipse
  }
}

TEST(Curves, RectangleOutlinesByCornerKind) {
  const POINT c0{0, 0}, c1{1000, 0}, c2{1000, 600}, c3{0, 600};
  struct Case {
    int32_t kind, r;
    size_t count;
  };
  const Case cases[] = {{1, 50, 5}, {2, 0, 5}, {4, 50, 9}, {2, 100, 125}, {3, 100, 125}, {7, 100, 0}};
  for (const Case& c : cases) {
    const std::vector<POINT> out = geoRectOutline(c0, c1, c2, c3, c.kind, c.r);
    ASSERT_EQ(out.size(), c.count) << c.kind << " " << c.r;
    if (out.empty()) continue;
    EXPECT_EQ(out.front().x, out.back().x);
    EXPECT_EQ(out.front().y, out.back().y);
  }
  // A round corner: from 100 before the corner to 100 after it, bulging towards the corner;
  // a cove bends away from it.
  const std::vector<POINT> round = geoRectOutline(c0, c1, c2, c3, 2, 100);
  const std::vector<POINT> cove = geoRectOutline(c0, c1, c2, c3, 3, 100);
  EXPECT_EQ(round[0].x, 100);
  EXPECT_EQ(round[1].x, 900);
  EXPECT_EQ(round[31].y, 100);
  EXPECT_GT(round[16].x, 960);
  EXPECT_LT(cove[16].x, 940);
  // A corner size beyond half the shortest side becomes half of it; the last corner is whole.
  const std::vector<POINT> clamped = geoRectOutline(c0, c1, c2, c3, 2, 500);
  EXPECT_EQ(clamped[0].x, 300);
  EXPECT_EQ(clamped.back().x, 300);
  EXPECT_EQ(clamped.back().y, 0);
}

TEST(Curves, StarsAndPolygonsCloseOnTheirFirstTip) {
  const POINT centre{500, 500};
  const POINT tip{500, 100};  // straight up, radius 400
  const std::vector<POINT> star = geoStarPoints(centre, tip, 5, 50);
  ASSERT_EQ(star.size(), 11u);
  EXPECT_EQ(star[0].x, 500);
  EXPECT_EQ(star[0].y, 100);
  EXPECT_EQ(star.back().y, 100);
  for (size_t i = 0; i + 1 < star.size(); ++i) {
    const double radius = std::hypot(star[i].x - 500.0, star[i].y - 500.0);
    EXPECT_NEAR(radius, i % 2 ? 200 : 400, 1.5) << i;
  }
  const std::vector<POINT> square = geoPolygonPoints(centre, POINT{900, 500}, 4);
  ASSERT_EQ(square.size(), 5u);
  EXPECT_EQ(square[1].x, 500);
  EXPECT_EQ(square[1].y, 900);
  EXPECT_TRUE(geoStarPoints(centre, centre, 5, 50).empty());
  EXPECT_TRUE(geoPolygonPoints(centre, centre, 6).empty());
}

}  // namespace
