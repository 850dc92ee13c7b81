// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry helpers as properties over generated cases: a rotation undone by the opposite one,
// crossings that lie on both lines, polygons clipped to convex ones against shapely, and the
// answers for shared ends, parallels and points.
#include "vexport/objects/geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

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

TEST(Geometry, CentroidsLeaveOutAClosingPoint) {
  struct Case {
    std::vector<POINT> points;
    POINT centroid;
  };
  const Case cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {5, 5}},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {5, 5}},  // closed: the repeat is not counted
      {{{0, 0}, {10, 0}, {11, 0}}, {7, 0}},                    // integer division
      {{{-7, 3}}, {-7, 3}},
      {{{-1, 0}, {-2, 0}}, {-1, 0}},  // the division truncates toward zero
  };
  for (const Case& c : cases) {
    const int32_t count = static_cast<int32_t>(c.points.size());
    POINT written{-1, -1};
    geoCentroidTo(&written, c.points.data(), count);
    for (const POINT& centroid : {geoCentroid(c.points.data(), count), written}) {
      EXPECT_EQ(centroid.x, c.centroid.x) << c.points.size();
      EXPECT_EQ(centroid.y, c.centroid.y) << c.points.size();
    }
  }
}

struct ClipCase {
  std::vector<POINT> subject, clip, result;
};

void Write(std::ostream& out, const std::vector<POINT>& points) {
  out << points.size();
  for (const POINT& p : points) out << " " << p.x << " " << p.y;
  out << "\n";
}

// For each case, shapely's area of subject and clip in common, the area our result encloses,
// and the farthest any of our points lies outside the clip.
std::vector<std::vector<double>> ShapelyVerdicts(const std::vector<ClipCase>& cases) {
  std::ostringstream input;
  for (const ClipCase& c : cases) Write(input, c.subject), Write(input, c.clip), Write(input, c.result);
  const auto cases_file = kelvo::test::MakeTempDir("clip") / "cases.txt";
  kelvo::test::WriteFileBytes(cases_file, input.str());
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import sys\n"
       "from shapely.geometry import Polygon, Point\n"
       "lines=open(sys.argv[1]).read().strip().split('\\n')\n"
       "def pts(l):\n"
       "  v=list(map(int,l.split()))[1:]\n"
       "  return list(zip(v[0::2],v[1::2]))\n"
       "def shoelace(p):\n"
       "  return abs(sum(p[i][0]*p[(i+1)%len(p)][1]-p[(i+1)%len(p)][0]*p[i][1] for i in range(len(p))))/2\n"
       "for i in range(0,len(lines),3):\n"
       "  s,c,r=(pts(l) for l in lines[i:i+3])\n"
       "  clip=Polygon(c)\n"
       "  common=Polygon(s).intersection(clip).area\n"
       "  outside=max([clip.distance(Point(p)) for p in r]+[0])\n"
       "  print(common, shoelace(r) if r else 0, outside)\n",
       cases_file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream out(run.out);
  std::vector<std::vector<double>> verdicts;
  double common, ours, outside;
  while (out >> common >> ours >> outside) verdicts.push_back({common, ours, outside});
  return verdicts;
}

double Perimeter(const std::vector<POINT>& points) {
  double length = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const POINT a = points[i], b = points[(i + 1) % points.size()];
    length += std::hypot(b.x - a.x, b.y - a.y);
  }
  return length;
}

// Points round a centre at random radii and increasing angles: a simple polygon, often concave.
std::vector<POINT> StarShaped(std::mt19937& random, POINT centre, int count, double radius) {
  std::uniform_real_distribution<double> r(0.2 * radius, radius);
  std::vector<POINT> points;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * M_PI * i / count;
    const double d = r(random);
    points.push_back({centre.x + static_cast<LONG>(d * std::cos(a)), centre.y + static_cast<LONG>(d * std::sin(a))});
  }
  return points;
}

// A regular polygon, turned at random: quadrilaterals like a gradient's bands up to 121-point discs.
std::vector<POINT> Convex(std::mt19937& random, POINT centre, int count, double radius) {
  const double turn = std::uniform_real_distribution<double>(0, M_PI)(random);
  std::vector<POINT> points;
  for (int i = 0; i < count; ++i) {
    const double a = turn + 2 * M_PI * i / count;
    points.push_back({centre.x + static_cast<LONG>(radius * std::cos(a)), centre.y + static_cast<LONG>(radius * std::sin(a))});
  }
  return points;
}

TEST(Geometry, ClippedPolygonsLieInsideTheClipAndCoverWhatBothShare) {
  std::mt19937 random(71);
  std::uniform_int_distribution<LONG> offset(-3000, 3000);
  const int clip_corners[] = {3, 4, 5, 8, 121};
  std::vector<ClipCase> cases;
  for (int i = 0; i < 300; ++i) {
    ClipCase c;
    c.subject = StarShaped(random, {offset(random), offset(random)}, 3 + i % 17, 6000);
    if (i % 4 == 0) c.subject.push_back(c.subject.front());  // closed rings too
    c.clip = Convex(random, {offset(random), offset(random)}, clip_corners[i % 5], 1000 + 40 * (i % 100));
    c.result = geoClipConvex(c.clip.data(), static_cast<int32_t>(c.clip.size()), c.subject.data(),
                             static_cast<int32_t>(c.subject.size()));
    cases.push_back(c);
  }
  const auto verdicts = ShapelyVerdicts(cases);
  ASSERT_EQ(verdicts.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const double common = verdicts[i][0], ours = verdicts[i][1], outside = verdicts[i][2];
    // Rounding back to whole units moves each point by up to half a unit on each axis.
    EXPECT_LE(outside, 0.75) << "case " << i;
    // The area moves by at most that much along every edge of either polygon.
    const double slack = 0.75 * (Perimeter(cases[i].subject) + Perimeter(cases[i].clip));
    EXPECT_NEAR(ours, common, slack) << "case " << i;
  }
}

// shapely's answers for each case: whether the point lies inside the polygon, how far it lies
// from the outline, and whether the ring runs anticlockwise with y up.
std::vector<std::vector<double>> ShapelyContains(const std::vector<std::vector<POINT>>& polygons,
                                                 const std::vector<POINT>& points) {
  std::ostringstream input;
  for (size_t i = 0; i < polygons.size(); ++i) Write(input, polygons[i]), Write(input, {points[i]});
  const auto cases_file = kelvo::test::MakeTempDir("inside") / "cases.txt";
  kelvo::test::WriteFileBytes(cases_file, input.str());
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import sys\n"
       "from shapely.geometry import Polygon, Point\n"
       "lines=open(sys.argv[1]).read().strip().split('\\n')\n"
       "def pts(l):\n"
       "  v=list(map(int,l.split()))[1:]\n"
       "  return list(zip(v[0::2],v[1::2]))\n"
       "for i in range(0,len(lines),2):\n"
       "  poly=Polygon(pts(lines[i])); p=Point(pts(lines[i+1])[0])\n"
       "  print(int(poly.contains(p)), poly.exterior.distance(p), int(poly.exterior.is_ccw))\n",
       cases_file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream out(run.out);
  std::vector<std::vector<double>> verdicts;
  double inside, distance, ccw;
  while (out >> inside >> distance >> ccw) verdicts.push_back({inside, distance, ccw});
  return verdicts;
}

TEST(Geometry, PointsInPolygonsAndOrientationsAgreeWithShapely) {
  std::mt19937 random(29);
  std::uniform_int_distribution<LONG> coordinate(-7000, 7000);
  std::vector<std::vector<POINT>> polygons;
  std::vector<POINT> points;
  for (int i = 0; i < 400; ++i) {
    std::vector<POINT> polygon = StarShaped(random, {0, 0}, 3 + i % 13, 6000);
    if (i % 2) std::reverse(polygon.begin(), polygon.end());
    if (i % 3 == 0) polygon.push_back(polygon.front());
    polygons.push_back(polygon);
    // Every fourth point at the height of the first or second vertex, where the crossing count
    // needs its vertex rule (and, for the first of a closed ring, to see one vertex there).
    const POINT at_vertex{coordinate(random), polygon[(i / 4) % 2].y};
    points.push_back(i % 4 == 0 ? at_vertex : POINT{coordinate(random), coordinate(random)});
  }
  const auto verdicts = ShapelyContains(polygons, points);
  ASSERT_EQ(verdicts.size(), polygons.size());
  for (size_t i = 0; i < polygons.size(); ++i) {
    const auto n = static_cast<int32_t>(polygons[i].size());
    if (verdicts[i][1] >= 0.5) {  // off the outline, where the rule for points on edges does not apply
      EXPECT_EQ(geoPtInPolygon(polygons[i].data(), n, points[i]), verdicts[i][0]) << "case " << i;
    }
    EXPECT_EQ(geoPolygonOrientation(polygons[i].data(), n), verdicts[i][2] ? 1 : -1) << "case " << i;
  }
}

TEST(Geometry, RingsTurnAndStartAtTheirLowestVertex) {
  std::vector<POINT> ring{{0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}};  // anticlockwise on the page
  EXPECT_EQ(geoPolygonOrientation(ring.data(), 5), -1);
  EXPECT_EQ(geoPtInQuad(ring[0], ring[1], ring[2], ring[3], {10, 5}), 1);  // on an upright edge
  EXPECT_EQ(geoPtInQuad(ring[0], ring[1], ring[2], ring[3], {11, 5}), 0);
  geoStartAtLowest(ring.data(), 5);
  const std::vector<POINT> started{{10, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}};
  for (size_t i = 0; i < ring.size(); ++i) EXPECT_TRUE(ring[i].x == started[i].x && ring[i].y == started[i].y) << i;
  geoSetOrientation(ring.data(), 5, 1);
  EXPECT_EQ(geoPolygonOrientation(ring.data(), 5), 1);
  geoSetOrientation(ring.data(), 5, 1);
  EXPECT_EQ(ring[1].x, 10);  // already turning that way: unchanged
  EXPECT_EQ(ring[1].y, 10);
}

TEST(Geometry, PointsAlongPolylinesAndTheirDirections) {
  const POINT path[3] = {{0, 0}, {100, 0}, {100, -50}};
  const double total = geoPolylineLength(path, 3);
  EXPECT_DOUBLE_EQ(total, 150);
  struct Case {
    double position;
    POINT at;
    float direction;
  } const cases[] = {{0, {0, 0}, 0}, {40, {40, 0}, 0}, {125, {100, -25}, 90}, {150, {100, -50}, 90}, {170, {100, -70}, 90}};
  for (const Case& c : cases) {
    POINT at;
    EXPECT_FLOAT_EQ(geoPointAtLength(path, 3, total, c.position, &at), c.direction) << c.position;
    EXPECT_EQ(at.x, c.at.x) << c.position;
    EXPECT_EQ(at.y, c.at.y) << c.position;
  }
  EXPECT_FLOAT_EQ(geoGetAngle({0, 0}, {-10, 10}), 225);
  EXPECT_FLOAT_EQ(geoGetAngle({3, 3}, {3, 3}), 0);
}

bool Equal(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

TEST(Geometry, PointArithmeticTable) {
  EXPECT_TRUE(Equal(geoReflectPointValue({3, 4}, {10, 10}), {17, 16}));
  struct Near {
    POINT a, b;
    int32_t tolerance, near;
  } const nears[] = {{{0, 0}, {2, -2}, 2, 1}, {{0, 0}, {3, 0}, 2, 0}, {{5, 5}, {5, 5}, 0, 1}};
  for (const Near& c : nears) EXPECT_EQ(geoIsNear(c.a, c.b, c.tolerance), c.near) << c.b.x;
  struct Same {
    POINT p, q, r;
    int32_t same;
  } const sames[] = {{{0, 0}, {5, 5}, {5, 5}, 1},   // q is r
                     {{5, 5}, {5, 5}, {9, 9}, 1},   // q is p
                     {{0, 0}, {1, 1}, {2, 0}, 1},   // within a unit of both
                     {{0, 0}, {1, 1}, {3, 0}, 0}};  // two units from r
  for (const Same& c : sames) EXPECT_EQ(geoIsSamePoint(c.p, c.q, c.r), c.same) << c.r.x;
  int32_t w = 100, h = 100;
  geoFitSize(400, 200, &w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  const POINT line[3] = {{0, 0}, {0, 5}, {0, 9}}, triangle[3] = {{0, 0}, {0, 5}, {3, 9}};
  EXPECT_EQ(geoHasArea(line, 3), 0);
  EXPECT_EQ(geoHasArea(triangle, 3), 1);
  EXPECT_EQ(geoHasArea(triangle, 2), 0);
}

TEST(Geometry, TransformationsTable) {
  POINT p{150, 75};
  geoMapPointRect({100, 50, 200, 100}, {0, 0, 1000, 2000}, &p);
  EXPECT_TRUE(Equal(p, {500, 1000}));
  p = {7, 9};
  geoMapPointRect({100, 50, 100, 50}, {0, 0, 10, 10}, &p);  // no extent: kept
  EXPECT_TRUE(Equal(p, {7, 9}));

  struct Skew {
    int32_t handle;
    POINT corner, p, skewed;
  } const skews[] = {
      {2, {110, 0}, {50, 50}, {55, 50}},    // the top moved 10 right: half way down, 5
      {4, {100, 120}, {50, 50}, {50, 60}},  // the bottom right moved 20 down at the right: half way, 10
      {6, {110, 100}, {50, 50}, {55, 50}},
      {8, {0, 120}, {50, 50}, {50, 60}},
      {5, {0, 0}, {50, 50}, {50, 50}},      // not a side handle
  };
  const RECT before{0, 0, 100, 100};
  for (const Skew& c : skews) {
    POINT corners[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    corners[c.handle == 2 ? 1 : c.handle == 4 ? 2 : c.handle == 6 ? 2 : 3] = c.corner;
    POINT q = c.p;
    geoSkewPoint(c.handle, before, corners[0], corners[1], corners[2], corners[3], &q);
    EXPECT_TRUE(Equal(q, c.skewed)) << c.handle << ": " << q.x << "," << q.y;
  }

  const POINT c0{0, 0}, c1{100, 0}, c2{100, 60}, c3{0, 60};
  const POINT handles[10] = {{0, 0}, c0, {50, 0}, c1, {100, 30}, c2, {50, 60}, c3, {0, 30}, {50, 30}};
  for (int32_t h = 0; h <= 9; ++h) {
    POINT out{-1, -1};
    geoHandlePoint(&out, c0, c1, c2, c3, h);
    EXPECT_TRUE(Equal(out, handles[h])) << h;
  }
}

TEST(Geometry, MirrorsAndFeetOfPerpendicularsAsProperties) {
  std::mt19937 random(53);
  std::uniform_int_distribution<LONG> coordinate(-100000, 100000);
  for (int i = 0; i < 2000; ++i) {
    const POINT a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
    const POINT p{coordinate(random), coordinate(random)};
    POINT m = p;
    geoMirrorPoint(a, b, &m);
    // The mirror image is as far from the line, on the other side, and p to it is across the line.
    const double side_p = (b.x - a.x) * double(p.y - a.y) - (b.y - a.y) * double(p.x - a.x);
    const double side_m = (b.x - a.x) * double(m.y - a.y) - (b.y - a.y) * double(m.x - a.x);
    EXPECT_NEAR(DistanceFromLine(a, b, p), DistanceFromLine(a, b, m), 2) << i;
    if (DistanceFromLine(a, b, p) > 2) {
      EXPECT_LT(side_p * side_m, 0) << i;
    }
    const double along = (b.x - a.x) * double(m.x - p.x) + (b.y - a.y) * double(m.y - p.y);
    EXPECT_NEAR(along / std::hypot(b.x - a.x, b.y - a.y), 0, 2) << i;

    LONG x = 0, y = 0;
    geoProjectPointOnLine(a.x, a.y, b.x, b.y, p, &x, &y);
    EXPECT_LE(DistanceFromLine(a, b, {x, y}), 2) << i;
    // The foot's y is truncated first and its x follows from the line: a near-level line moves
    // it along itself by up to its run per unit of rise.
    const double foot = (b.x - a.x) * double(p.x - x) + (b.y - a.y) * double(p.y - y);
    const double slack = 2 + std::abs(double(b.x - a.x) / (b.y - a.y));
    EXPECT_NEAR(foot / std::hypot(b.x - a.x, b.y - a.y), 0, slack) << i;
  }
  POINT p{3, 8};
  geoMirrorPoint({10, 0}, {10, 50}, &p);  // upright line
  EXPECT_TRUE(Equal(p, {17, 8}));
  LONG x = -1, y = -1;
  geoProjectPointOnLine(0, 5, 40, 5, {12, 30}, &x, &y);  // level line: only y
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, 5);
}

TEST(Geometry, ConvexQuadrilateralsTable) {
  struct Case {
    POINT p[4];
    int32_t convex;
  } const cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1},
      {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 1},  // the other way round
      {{{0, 0}, {10, 0}, {2, 2}, {0, 10}}, 0},    // a dent
      {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 0},  // crossed
      {{{0, 0}, {5, 0}, {10, 0}, {0, 10}}, 1},    // three in a line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(geoIsConvexQuad(c.p[0], c.p[1], c.p[2], c.p[3]), c.convex) << c.p[2].x;
    auto wide = [](POINT p) { return WidePoint{p.x, p.y}; };
    EXPECT_EQ(geoIsConvexQuad64(wide(c.p[0]), wide(c.p[1]), wide(c.p[2]), wide(c.p[3])), c.convex) << c.p[2].x;
  }
}

TEST(Geometry, ResamplingShorteningAndJoiningPointLists) {
  const POINT path[3] = {{0, 0}, {90, 0}, {90, 30}};
  const std::vector<POINT> seven = geoResample(7, path, 3);  // four extra: two in each gap
  const std::vector<POINT> expected{{0, 0}, {30, 0}, {60, 0}, {90, 0}, {90, 10}, {90, 20}, {90, 30}};
  ASSERT_EQ(seven.size(), expected.size());
  for (size_t i = 0; i < seven.size(); ++i) EXPECT_TRUE(Equal(seven[i], expected[i])) << i;
  const std::vector<POINT> six = geoResample(6, path, 3);  // three extra: the first gap takes two
  EXPECT_TRUE(Equal(six[2], {60, 0}));
  EXPECT_TRUE(Equal(six[4], {90, 15}));

  struct Shorten {
    std::vector<POINT> points;
    POINT v;
    bool at_start;
    std::vector<POINT> shortened;
  } const cases[] = {
      {{{0, 0}, {100, 0}}, {-10, 0}, true, {{10, 0}, {100, 0}}},
      {{{0, 0}, {100, 0}}, {10, 0}, false, {{0, 0}, {90, 0}}},
      {{{0, 0}, {5, 0}, {100, 0}}, {-20, 0}, true, {{20, 0}, {100, 0}}},            // passes (5, 0)
      {{{0, 0}, {50, 0}, {95, 0}, {100, 0}}, {20, 0}, false, {{0, 0}, {50, 0}, {80, 0}}},
  };
  for (const Shorten& c : cases) {
    std::vector<POINT> out(c.points.size());
    const int32_t n = geoShortenPolyline(c.points.data(), static_cast<int32_t>(c.points.size()), c.v, c.at_start, out.data());
    ASSERT_EQ(n, static_cast<int32_t>(c.shortened.size())) << c.points.size() << c.at_start;
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(Equal(out[i], c.shortened[i])) << i;
  }

  const POINT flat[7] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}, {3, 3}, {6, 3}, {6, 6}};
  const int32_t counts[2] = {4, 3};
  const std::vector<POINT> joined = geoJoinSubpaths(flat, counts, 2);
  const std::vector<POINT> ring{{0, 0}, {10, 0}, {10, 10}, {0, 0}, {3, 3}, {6, 3}, {6, 6}, {3, 3}, {0, 0}};
  ASSERT_EQ(joined.size(), ring.size());
  for (size_t i = 0; i < ring.size(); ++i) EXPECT_TRUE(Equal(joined[i], ring[i])) << i;
}

TEST(Geometry, AnglesAndTheirFifteenDegreeSnaps) {
  EXPECT_EQ(geoGetAngleInt({0, 0}, {10, -10}), 45);
  EXPECT_EQ(geoGetAngleInt({0, 0}, {1000, 1}), 360);  // just below a whole turn rounds up to it
  struct Case {
    double degrees;
    int32_t snapped;
  } const cases[] = {{50, 45}, {53, 60}, {7, 0}, {356, 0}, {180, 180}, {263, 270}};
  for (const Case& c : cases) {
    const double a = c.degrees * M_PI / 180;
    POINT p{1000 + static_cast<LONG>(std::cos(a) * 500), 1000 - static_cast<LONG>(std::sin(a) * 500)};
    EXPECT_EQ(geoSnapAngle15({1000, 1000}, &p), c.snapped) << c.degrees;
    const double b = c.snapped * M_PI / 180;
    EXPECT_NEAR(p.x, 1000 + std::cos(b) * 500, 1.5) << c.degrees;
    EXPECT_NEAR(p.y, 1000 - std::sin(b) * 500, 1.5) << c.degrees;
  }
}

TEST(Geometry, PerspectiveMapsKeepCornersAndSideMidpointLines) {
  std::mt19937 random(61);
  std::uniform_int_distribution<LONG> jitter(-300, 300);
  auto quad = [&](LONG size, bool jittered) {
    auto j = [&] { return jittered ? jitter(random) : 0; };
    return std::array<POINT, 4>{POINT{j(), j()}, POINT{size + j(), j()}, POINT{size + j(), size + j()},
                                POINT{j(), size + j()}};
  };
  for (int i = 0; i < 300; ++i) {
    const bool rectangle = i % 2 == 0;
    const auto s = quad(4000, !rectangle), t = quad(6000, true);
    auto map = [&](POINT p) {
      POINT out;
      geoPerspectivePoint(&out, s[0], s[1], s[2], s[3], t[0], t[1], t[2], t[3], p);
      return out;
    };
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(map(s[k]).x, t[k].x, 2) << i << " corner " << k;
      EXPECT_NEAR(map(s[k]).y, t[k].y, 2) << i << " corner " << k;
    }
    if (!rectangle) continue;
    // A rectangle's centre goes where the lines joining the target's opposite side midpoints meet.
    POINT centre;
    geoIntersectLines(geoMidPoint(t[0], t[1]), geoMidPoint(t[3], t[2]), geoMidPoint(t[0], t[3]),
                      geoMidPoint(t[1], t[2]), &centre);
    EXPECT_NEAR(map({2000, 2000}).x, centre.x, 3) << i;
    EXPECT_NEAR(map({2000, 2000}).y, centre.y, 3) << i;
  }
}

TEST(Geometry, ItemsLaidAlongAPathByMode) {
  const POINT path[2] = {{0, 0}, {100, 0}};
  const int32_t widths[2] = {10, 20};
  struct Case {
    int32_t mode;
    LONG first, second;
  } const cases[] = {{0x1000, 5, 20}, {0x2000, 75, 90}, {0x8000, 40, 55}, {0x4000, 16, 66}, {0x0100, -1, -1}};
  for (const Case& c : cases) {
    POINT points[2] = {{-1, -1}, {-1, -1}};
    float angles[2] = {-1, -1};
    geoLayoutAlongPath(path, 2, widths, 2, c.mode, points, angles);
    EXPECT_EQ(points[0].x, c.first) << c.mode;
    EXPECT_EQ(points[1].x, c.second) << c.mode;
    EXPECT_EQ(angles[0], c.first < 0 ? -1.0f : 0.0f) << c.mode;
  }
  const POINT flat[5] = {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {6, 6}};
  const int32_t counts[2] = {3, 2};
  const std::vector<Subpath> parts = geoSplitSubpaths(flat, counts, 2);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].points, flat + 3);
  EXPECT_EQ(parts[1].count, 2);
}

TEST(Geometry, DistortedCornersByHandle) {
  struct Case {
    int32_t handle;
    POINT q;
    bool free;
    std::array<POINT, 4> corners;
  } const cases[] = {
      {9, {60, 35}, false, {{{10, 10}, {110, 10}, {110, 60}, {10, 60}}}},      // the centre (50, 25) moves all
      {5, {150, 80}, false, {{{0, 0}, {150, 0}, {150, 80}, {0, 80}}}},         // edges keep their directions
      {8, {-20, 25}, false, {{{-20, 0}, {100, 0}, {100, 50}, {-20, 50}}}},     // the left side out
      {5, {120, 70}, true, {{{0, 0}, {100, 0}, {120, 70}, {0, 50}}}},          // alone
      {5, {30, 20}, true, {{{0, 0}, {100, 0}, {36, 32}, {0, 50}}}},            // a dent: onto the neighbours' line
      {5, {300, 20}, true, {{{0, 0}, {100, 0}, {300, 20}, {0, 50}}}},          // still convex
      {5, {-40, 120}, true, {{{0, 0}, {100, 0}, {0, 50}, {0, 50}}}},           // the foot beyond: the nearer neighbour
      {6, {50, 70}, false, {{{0, 0}, {100, 0}, {100, 70}, {0, 70}}}},          // the bottom side down
      {4, {130, 35}, true, {{{0, 0}, {130, 10}, {130, 60}, {0, 50}}}},         // the right side with both ends
      {0, {5, 5}, false, {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}}},            // no such handle
  };
  for (const Case& c : cases) {
    POINT corners[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    geoDistortCorners(corners, c.handle, c.q, c.free);
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(Equal(corners[k], c.corners[k]))
          << "handle " << c.handle << " corner " << k << ": " << corners[k].x << "," << corners[k].y;
  }
  // The top of a trapezoid pulled below its bottom along its sides' lines would cross itself.
  POINT trapezoid[4] = {{0, 0}, {100, 0}, {60, 50}, {40, 50}};
  geoDistortCorners(trapezoid, 2, {50, 100}, false);
  EXPECT_TRUE(Equal(trapezoid[0], {0, 0}) && Equal(trapezoid[1], {100, 0}));
}

TEST(Geometry, PolylineHitsWithinThePensReach) {
  const POINT path[3] = {{0, 0}, {100, 0}, {100, 100}};
  struct Case {
    POINT p;
    int32_t pen, three_pixels, hit;
  } const cases[] = {
      {{50, 2}, 0, 3, 1},   // within 3 pixels
      {{50, 4}, 0, 3, 0},
      {{50, 4}, 4, 3, 1},   // half the pen's width more
      {{50, 1}, 0, 0, 0},   // no view: nothing but the pen counts
      {{103, 60}, 0, 4, 1}, // the second segment
      {{-5, 0}, 0, 3, 0},   // beyond the end
  };
  for (const Case& c : cases) EXPECT_EQ(geoHitPolyline(path, 3, c.p, c.pen, c.three_pixels), c.hit) << c.p.x << "," << c.p.y;
}

}  // namespace
