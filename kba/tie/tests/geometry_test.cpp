// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/com/hresult.h"

namespace {

TEST(TIEGeometry, PointsAndSizes) {
  const POINT rounded = STIEDoublePoint(2.5, -2.5).ToRoundedPOINT();
  EXPECT_EQ(std::make_pair(rounded.x, rounded.y), std::make_pair(LONG{3}, LONG{-3}));
  const SIZE small = STIEDoubleSize(0.49, -0.49).ToRoundedSIZE();
  EXPECT_EQ(std::make_pair(small.cx, small.cy), std::make_pair(LONG{0}, LONG{0}));
  STIEDoublePoint p(1, 2);
  p += STIEDoubleSize(3, 4);
  p *= 2.0;
  EXPECT_EQ(p, STIEDoublePoint(8, 12));
  EXPECT_EQ(p - STIEDoublePoint(1, 1), STIEDoubleSize(7, 11));
  EXPECT_EQ(p / STIEDoubleSize(2, 4), STIEDoublePoint(4, 3));
  EXPECT_TRUE(std::signbit((-STIEDoubleSize(0, 1)).cx));
  EXPECT_NE(STIEDoublePoint(NAN, 0), STIEDoublePoint(NAN, 0));
  EXPECT_EQ(STIEDoubleSize(-3, 4).GetABS(), STIEDoubleSize(3, 4));
  EXPECT_EQ(STIEDoublePoint::CreateAVG({0, 0}, {2, 4}), STIEDoublePoint(1, 2));
  EXPECT_EQ(GetPointDistanceSqr(POINT{0, 0}, POINT{3, 4}), 25u);
}

TEST(TIEGeometry, LinesAndIntersections) {
  const STIEDoublePoint a(0, 0), b(10, 0), p(15, 3);
  EXPECT_EQ(GetFactorOfNearestPointOnLine(a, b, p, 0), 1.5);
  EXPECT_EQ(GetFactorOfNearestPointOnLine(a, b, p, 1), 1.0);
  EXPECT_EQ(GetFactorOfNearestPointOnLine(a, a, p, 0), 0.0);
  double factor = -1;
  POINT nearest = GetNearestPointOnLine(POINT{0, 0}, POINT{3, 0}, POINT{1, 5}, 1, &factor);
  EXPECT_EQ(std::make_pair(nearest.x, nearest.y), std::make_pair(LONG{1}, LONG{0}));
  EXPECT_DOUBLE_EQ(factor, 1.0 / 3);
  nearest = GetNearestPointOnLine(POINT{0, 0}, POINT{4, 1}, POINT{2, 0}, 1, &factor);
  EXPECT_EQ(std::make_pair(nearest.x, nearest.y), std::make_pair(LONG{2}, LONG{0}));
  EXPECT_DOUBLE_EQ(factor, 8.0 / 17);
  STIEDoublePoint crossing(7, 7);
  EXPECT_EQ(GetIntersectionPointOfTwoLines({0, 0}, {2, 2}, {0, 2}, {2, 0}, crossing), 1);
  EXPECT_EQ(crossing, STIEDoublePoint(1, 1));
  EXPECT_EQ(GetIntersectionPointOfTwoLines({0, 0}, {2, 2}, {0, 1}, {2, 3}, crossing), 0);
  EXPECT_EQ(crossing, STIEDoublePoint(1, 1));
  EXPECT_DOUBLE_EQ(GetAngle({1, 0}, {0, 1}, {0, 0}), std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(GetAngle({0, 1}, {1, 0}, {0, 0}), -std::numbers::pi / 2);
  const STIEDoublePoint turned = GetRotatedPoint({0, 0}, {1, 0}, std::numbers::pi / 2);
  EXPECT_NEAR(turned.x, 0.0, 1e-12);
  EXPECT_NEAR(turned.y, 1.0, 1e-12);
}

TEST(TIEGeometry, Quadrilaterals) {
  const POINT square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const POINT reversed[4] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
  const POINT crossing[4] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  const STIEDoublePoint triangle[4] = {{0, 0}, {4, 0}, {4, 0}, {0, 3}};
  EXPECT_EQ(IsConvex(square), 1);
  EXPECT_EQ(IsConvex(reversed), 1);
  EXPECT_EQ(IsConvex(crossing), 0);
  EXPECT_EQ(IsConvex(triangle), 1);
  const double corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case { int x, y, inside; };
  for (const Case c : {Case{5, 5, 1}, Case{10, 5, 0}, Case{0, 5, 1}, Case{5, 0, 1}, Case{5, 10, 0}}) {
    EXPECT_EQ(IsPointInside(square, POINT{c.x, c.y}), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(IsPointInside(corners, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  RECT rect{1, 1, 3, 3};
  ASSERT_EQ(ScaleRectBetweenSizes(SIZE{100, 100}, SIZE{50, 50}, rect), S_OK);
  EXPECT_EQ(std::make_pair(rect.right, rect.bottom), std::make_pair(LONG{2}, LONG{2}));
  EXPECT_EQ(rect.left, 1);
  EXPECT_EQ(ScaleRectBetweenSizes(SIZE{0, 100}, SIZE{50, 50}, rect), E_INVALIDARG);
}

}  // namespace
