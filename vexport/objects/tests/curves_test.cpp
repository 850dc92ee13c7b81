// SPDX-License-Identifier: GPL-3.0-or-later
// Curves and shape outlines: flattened Bezier points against numpy's evaluation of the same
// curves, and the point counts and shapes of ellipses, shaped rectangles, stars and polygons.
#include "vexport/objects/curves.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  POINT kept{}, corner_too{1000, 0}, end_too{1000, 1000};
  geoCornerToBezierPts(POINT{0, 0}, &corner_too, &end_too, &kept);
  EXPECT_EQ(std::vector<LONG>({corner_too.x, corner_too.y, end_too.x, end_too.y, kept.x, kept.y}),
            std::vector<LONG>({555, 0, 1000, 445, 1000, 1000}));
  for (const POINT& p : out) {
    const double e = std::pow((p.x - 2000) / 2000.0, 2) + std::pow((p.y - 1000) / 1000.0, 2);
    EXPECT_NEAR(e, 1.0, 0.01) << p.x << "," << p.y;  // on the ellipse
  }
}

// numpy's 121 outline points of the ellipse in each quadrilateral: four quarter arcs between
// the side midpoints (integer halves), controls 0.5547219 of the way towards the shared corner,
// each arc evaluated at t = k/30; every rounding adds 0.5 and truncates.
std::vector<POINT> NumpyEllipses(const std::vector<Curve>& quads) {
  std::ostringstream corners;
  for (const Curve& q : quads)
    for (const POINT& p : q.p) corners << p.x << " " << p.y << " ";
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import numpy as np,sys\n"
       "c=np.array(sys.argv[1].split(),dtype=np.float64).reshape(-1,4,2)\n"
       "r=lambda v: np.trunc(v+0.5)\n"
       "m=np.trunc((c+np.roll(c,-1,axis=1))/2)\n"
       "t=np.arange(31)/30.0; u=1-t\n"
       "w=np.stack([u**3,3*t*u**2,3*t**2*u,t**3],axis=1)\n"
       "k=0.5547219; out=[]\n"
       "for j in range(4):\n"
       "  s=m[:,j]; e=m[:,(j+1)%4]; K=c[:,(j+1)%4]\n"
       "  b=np.stack([s,r(s+k*(K-s)),r(e+k*(K-e)),e],axis=1)\n"
       "  a=r(np.einsum('tj,qjd->qtd',w,b))\n"
       "  out.append(a if j==3 else a[:,:30])\n"
       "p=np.concatenate(out,axis=1).astype(np.int64)\n"
       "print(' '.join(str(v) for v in p.ravel()))\n",
       corners.str()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream in(run.out);
  std::vector<POINT> points;
  LONG x, y;
  while (in >> x >> y) points.push_back({x, y});
  return points;
}

TEST(Curves, EllipseArraysMatchNumpy) {
  // Rotated rectangles about both signs of the origin, and skewed quadrilaterals.
  std::mt19937 random(53);
  std::uniform_int_distribution<int32_t> coordinate(-300000, 300000), size(1, 150000);
  std::uniform_real_distribution<double> turn(0, 2 * M_PI);
  std::vector<Curve> quads(30);
  for (size_t i = 0; i < quads.size(); ++i) {
    const POINT c{coordinate(random), coordinate(random)};
    const double a = turn(random), w = size(random), h = size(random);
    const double ux = std::cos(a), uy = std::sin(a);
    const double corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    for (int j = 0; j < 4; ++j) {
      const double x = corners[j][0], y = corners[j][1];
      quads[i].p[j] = {c.x + static_cast<LONG>(x * ux - y * uy), c.y + static_cast<LONG>(x * uy + y * ux)};
      if (i % 3 == 2) quads[i].p[j].x += coordinate(random) / 4;
    }
  }
  const std::vector<POINT> expected = NumpyEllipses(quads);
  ASSERT_EQ(expected.size(), quads.size() * 121);
  for (size_t i = 0; i < quads.size(); ++i) {
    const POINT* q = quads[i].p;
    const std::vector<POINT> out = geoEllipsePointsNew(q[0], q[1], q[2], q[3]);
    ASSERT_EQ(out.size(), 121u);
    for (size_t k = 0; k < out.size(); ++k) {
      EXPECT_EQ(out[k].x, expected[i * 121 + k].x) << i << " " << k;
      EXPECT_EQ(out[k].y, expected[i * 121 + k].y) << i << " " << k;
    }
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

TEST(Curves, QuadraticSegmentsBecomeCubicOnes) {
  POINT q{30, 90}, c2;
  geoQuadToCubic({0, 0}, &q, &c2, {90, 0});
  EXPECT_EQ(q.x, 20);
  EXPECT_EQ(q.y, 60);
  EXPECT_EQ(c2.x, 50);
  EXPECT_EQ(c2.y, 60);
}

TEST(Curves, RaysMeetBezierChordsButTheLast) {
  // A straight curve along y = 0 from x = 0 to 300: chord k spans x = 10k .. 10k + 10.
  const POINT p0{0, 0}, p1{100, 0}, p2{200, 0}, p3{300, 0};
  struct Case {
    POINT origin;
    float angle;
    int32_t met;
    LONG x;
  } const cases[] = {
      {{155, 100}, 90, 1, 155},  // straight up the page onto chord 15
      {{155, 100}, 270, 0, 0},   // away from the curve
      {{295, 100}, 90, 0, 0},    // onto the last chord, which is not tested
      {{-50, 50}, 45, 1, 0},     // up and right, meeting the curve at its start
  };
  for (const Case& c : cases) {
    POINT q1, q2, r1, r2, hit{-1, -1};
    EXPECT_EQ(geoIntersectRayBezier(p0, p1, p2, p3, &q1, &q2, &r1, &r2, &hit, c.angle, c.origin), c.met)
        << c.origin.x << " " << c.angle;
    if (!c.met) continue;
    EXPECT_NEAR(hit.x, c.x, 1) << c.origin.x;
    EXPECT_EQ(hit.y, 0);
    // The split at the start of the chord met.
    POINT b, e1, e2, f1, f2;
    geoSplitBezier(&b, p0, p1, p2, p3, &e1, &e2, &f1, &f2, (c.x / 10) / 30.0f);
    EXPECT_EQ(q1.x, e1.x);
    EXPECT_EQ(q2.x, e2.x);
    EXPECT_EQ(r1.x, f1.x);
    EXPECT_EQ(r2.x, f2.x);
  }
}

TEST(Curves, ArcsFollowTheOutlineFromTheStartRayToTheEndRay) {
  // An ellipse 2000 by 1000 round (1000, 500), its outline running clockwise on the page from
  // the top; the angles run anticlockwise from the right.
  const POINT c0{0, 0}, c1{2000, 0}, c2{2000, 1000}, c3{0, 1000}, z{1000, 500};
  std::vector<POINT> ellipse(121);
  geoEllipsePoints(c0, c1, c2, c3, ellipse.data());
  struct Case {
    uint32_t start, end;
    bool pie;
    POINT first, last;  // the crossings of the rays with the outline, within a unit
    RECT within;        // the box every point lies in
  } const cases[] = {
      {90, 0, false, {1000, 0}, {2000, 500}, {1000, 0, 2000, 500}},
      {180, 90, true, {0, 500}, {1000, 0}, {0, 0, 1000, 500}},
      {90, 270, false, {1000, 0}, {1000, 1000}, {1000, 0, 2000, 1000}},  // through 0 degrees
      {270, 360 + 180, false, {1000, 1000}, {0, 500}, {0, 500, 1000, 1000}},
  };
  for (const Case& c : cases) {
    const std::vector<POINT> arc = geoArcPoints(c0, c1, c2, c3, c.start, c.end, c.pie);
    const std::string what = std::to_string(c.start) + "-" + std::to_string(c.end);
    ASSERT_GE(arc.size(), 3u) << what;
    EXPECT_LE(arc.size(), 120u) << what;
    EXPECT_NEAR(arc.front().x, c.first.x, 1) << what;
    EXPECT_NEAR(arc.front().y, c.first.y, 1) << what;
    const size_t end = c.pie ? arc.size() - 3 : arc.size() - 1;
    EXPECT_NEAR(arc[end].x, c.last.x, 1) << what;
    EXPECT_NEAR(arc[end].y, c.last.y, 1) << what;
    if (c.pie) {
      EXPECT_EQ(arc[end + 1].x, z.x) << what;
      EXPECT_EQ(arc[end + 1].y, z.y) << what;
      EXPECT_EQ(arc.back().x, arc.front().x) << what;
      EXPECT_EQ(arc.back().y, arc.front().y) << what;
    }
    for (size_t k = 1; k < end; ++k) {
      EXPECT_TRUE(std::find_if(ellipse.begin(), ellipse.end(), [&](POINT p) {
                    return p.x == arc[k].x && p.y == arc[k].y;
                  }) != ellipse.end())
          << what << " point " << k << " is not on the outline";
      EXPECT_TRUE(arc[k].x >= c.within.left - 1 && arc[k].x <= c.within.right + 1 && arc[k].y >= c.within.top - 1 &&
                  arc[k].y <= c.within.bottom + 1)
          << what << " point " << k;
    }
  }
  // Equal angles modulo 360: the whole ellipse.
  EXPECT_EQ(geoArcPoints(c0, c1, c2, c3, 90, 450, false).size(), 121u);
}

}  // namespace
