// SPDX-License-Identifier: GPL-3.0-or-later
// Flattening a Catmull-Rom spline through its points and finding the segment under a point.
#include "kba/spline_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const POINT kPoints[] = {{0, 100}, {50, 20}, {120, 90}, {200, 0}};

std::vector<POINT> Render(int steps, BOOL monotone) {
  std::vector<POINT> out(4 * steps);
  out.resize(RenderCRSpline(kPoints, 4, out.data(), steps, monotone));
  return out;
}

TEST(SplineGeometry, TheRenderedLinePassesThroughEveryPointWithoutRepeats) {
  for (const BOOL monotone : {FALSE, TRUE}) {
    const std::vector<POINT> line = Render(20, monotone);
    ASSERT_GT(line.size(), 30u);
    EXPECT_LE(line.size(), 4u * 20);
    for (const POINT& p : kPoints) {
      EXPECT_TRUE(std::any_of(line.begin(), line.end(), [&](const POINT& q) { return q.x == p.x && q.y == p.y; }))
          << p.x;
    }
    for (size_t i = 1; i < line.size(); ++i) {
      EXPECT_FALSE(line[i].x == line[i - 1].x && line[i].y == line[i - 1].y) << i;
      // With the monotone filter the inputs only grow along a curve whose points do.
      if (monotone) EXPECT_GT(line[i].x, line[i - 1].x) << i;
    }
  }
  // The middle of the first segment, with (0,100) as its own outer neighbour and (120,90) on
  // the other side: (20.625, 55.625) by the Catmull-Rom formula.
  const std::vector<POINT> fine = Render(3, FALSE);
  ASSERT_GE(fine.size(), 3u);
  EXPECT_EQ(fine[1].x, 21);
  EXPECT_EQ(fine[1].y, 56);
}

TEST(SplineGeometry, HitTestsFindTheSegmentWithinTheTolerance) {
  struct Case {
    POINT test;
    BOOL spline, line;
    int segment;
  };
  const Case cases[] = {
      {{85, 55}, TRUE, TRUE, 1},    // on the chord of the second segment, near the spline
      {{164, 49}, TRUE, FALSE, 2},  // the spline bulges 8 pixels off the chord here
      {{100, 0}, FALSE, FALSE, -1},  // far from both
      {{-4, 100}, TRUE, TRUE, 0},   // beyond the first point, inside the tolerance
  };
  for (const Case& c : cases) {
    int segment = -1;
    POINT nearest{};
    EXPECT_EQ(IsOnPolyLine(kPoints, 4, c.test, 5, &nearest, &segment), c.line) << c.test.x;
    if (c.line) EXPECT_EQ(segment, c.segment) << c.test.x;
    segment = -1;
    EXPECT_EQ(IsOnCRSpline(kPoints, 4, c.test, 5, &nearest, &segment), c.spline) << c.test.x;
    if (c.spline) EXPECT_EQ(segment, c.segment) << c.test.x;
  }
  EXPECT_FALSE(IsOnCRSpline(kPoints, 1, kPoints[0], 5, nullptr, nullptr));
}

}  // namespace
