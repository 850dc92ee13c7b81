// SPDX-License-Identifier: GPL-3.0-or-later
// Wide-line geometry: the filled pieces of open and closed contours against cairo's stroker with
// the same width, join, cap and miter limit (coverage compared at four samples per pixel each
// way), the pieces each joint and end gives as a table, caps and calligraphic nibs measured, and
// the segment intersection's cases.
#include "kba/vector/pen/wide_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kba/vector/geometry/line_geometry.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/tests/stroke_raster.h"

namespace {

using namespace stroke_raster;

std::vector<tagFPOINT> Arc(float cx, float cy, float r, int n, double turn) {
  std::vector<tagFPOINT> points;
  for (int i = 0; i < n; ++i) {
    const double a = turn * i / (n - 1);
    points.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
  }
  return points;
}

TEST(WideLine, PiecesCoverWhatCairoStrokes) {
  std::vector<TestContour> shapes = CornerContours();
  shapes.insert(shapes.end(), {
      {"triangle", {{30, 30}, {130, 50}, {60, 130}, {30, 30}}, true},
      {"arc", Arc(80, 80, 50, 40, 4.7), false},
      {"hairpin", {{20, 60}, {140, 70}, {20, 80}}, false},
      // Steps shorter than the half width: neither edge pair meets within its segments, so the
      // centre line's turn picks the outer side.
      {"stairs", {{30, 30}, {35, 30}, {35, 35}, {40, 35}, {40, 40}, {45, 40}, {45, 45}, {130, 45}}, false},
  });
  struct PenCase {
    int join, cap;
    uint32_t miter_limit;
  };
  const PenCase pens[] = {{kJoinMiter, kCapFlat, 5}, {kJoinRound, kCapRound, 0},  {kJoinBevel, kCapSquare, 0},
                          {kJoinMiter, kCapSquare, 1}, {kJoinMiter, kCapRound, 20}};
  for (const TestContour& shape : shapes)
    for (const PenCase& pc : pens) {
      WidePen pen;
      pen.join = pc.join, pen.cap = pc.cap, pen.miter_limit = pc.miter_limit, pen.width = 12;
      RecordingSink sink;
      StrokeWideContour(shape.points.data(), shape.Count(), shape.Ends(), pen, sink);
      EXPECT_GE(IoUAgainstCairo(sink.pieces, shape.points, shape.closed, pen), 0.98)
          << shape.name << ", join " << pc.join << ", cap " << pc.cap << ", miter limit " << pc.miter_limit;
    }
}

std::vector<tagFPOINT> Corner(double turn_degrees) {
  const double a = turn_degrees * M_PI / 180;
  return {{0, 0}, {100, 0}, {static_cast<float>(100 + 100 * std::cos(a)), static_cast<float>(100 * std::sin(a))}};
}

// Pieces per contour: quadrilaterals and bevels are polygons; miters are polygons too, round caps
// and joins curves.
TEST(WideLine, EachJointAndEndGivesItsPieces) {
  struct Case {
    const char* name;
    std::vector<tagFPOINT> points;
    ContourEnds ends;
    int join, cap;
    uint32_t miter_limit;
    int polygons, curves;
  };
  const std::vector<tagFPOINT> triangle = {{0, 0}, {100, 0}, {50, 80}, {0, 0}};
  const std::vector<tagFPOINT> open3 = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const Case cases[] = {
      {"right angle, miter within 2 widths", Corner(90), ContourEnds::kOpen, kJoinMiter, kCapFlat, 2, 4, 0},
      {"right angle, miter limit 0", Corner(90), ContourEnds::kOpen, kJoinMiter, kCapFlat, 0, 3, 0},
      {"20 degrees: no miter", Corner(20), ContourEnds::kOpen, kJoinMiter, kCapFlat, 10, 3, 0},
      {"20 degrees: no round piece", Corner(20), ContourEnds::kOpen, kJoinRound, kCapFlat, 0, 3, 0},
      {"25 degrees: chord too short for a round piece", Corner(25), ContourEnds::kOpen, kJoinRound, kCapFlat, 0, 3,
       0},
      {"40 degrees: round piece", Corner(40), ContourEnds::kOpen, kJoinRound, kCapFlat, 0, 3, 1},
      {"bevel join", Corner(90), ContourEnds::kOpen, kJoinBevel, kCapFlat, 0, 3, 0},
      {"closed triangle: three joins, no caps", triangle, ContourEnds::kClosed, kJoinBevel, kCapSquare, 0, 6, 0},
      {"triangle without its path: no closing join", triangle, ContourEnds::kNone, kJoinBevel, kCapSquare, 0, 5, 0},
      {"three segments, round caps and joins", open3, ContourEnds::kOpen, kJoinRound, kCapRound, 0, 5, 4},
      {"square caps", open3, ContourEnds::kOpen, kJoinBevel, kCapSquare, 0, 7, 0},
      {"pointed caps", open3, ContourEnds::kOpen, kJoinBevel, kCapPointed, 0, 7, 0},
      {"no path: no caps", open3, ContourEnds::kNone, kJoinBevel, kCapSquare, 0, 5, 0},
      {"one point draws nothing", {{5, 5}}, ContourEnds::kOpen, kJoinRound, kCapRound, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WidePen pen;
    pen.join = c.join, pen.cap = c.cap, pen.miter_limit = c.miter_limit, pen.width = 10;
    RecordingSink sink;
    StrokeWideContour(c.points.data(), static_cast<int>(c.points.size()), c.ends, pen, sink);
    EXPECT_EQ(sink.Count(false), c.polygons) << c.name;
    EXPECT_EQ(sink.Count(true), c.curves) << c.name;
  }
}

double Distance(tagFPOINT p, tagFPOINT q) { return std::hypot(p.x - q.x, p.y - q.y); }

// The miter point of a right angle lies half a width times the square root of 2 from the vertex,
// a round join passes a little beyond half a width;
// square and pointed caps reach half a width beyond the end, a round cap's handles two thirds.
TEST(WideLine, JoinsAndCapsReachTheirLengths) {
  WidePen pen;
  pen.width = 10, pen.miter_limit = 2;
  RecordingSink miter;
  const std::vector<tagFPOINT> corner = Corner(90);
  StrokeWideContour(corner.data(), 3, ContourEnds::kOpen, pen, miter);
  ASSERT_EQ(miter.pieces.size(), 4u);
  EXPECT_NEAR(Distance(miter.pieces[2].points[1], {100, 0}), 5 * std::sqrt(2.0), 1e-4);  // after quad and bevel

  // A round join's cubic bulges a little beyond the circle of half the width.
  pen.join = kJoinRound;
  RecordingSink round;
  StrokeWideContour(corner.data(), 3, ContourEnds::kOpen, pen, round);
  ASSERT_EQ(round.Count(true), 1);
  for (const Piece& piece : round.pieces)
    if (piece.curve) {
      const std::vector<tagFPOINT>& c = piece.points;
      const tagFPOINT middle = {(c[0].x + 3 * c[1].x + 3 * c[2].x + c[3].x) / 8,
                                (c[0].y + 3 * c[1].y + 3 * c[2].y + c[3].y) / 8};
      EXPECT_GE(Distance(middle, {100, 0}), 5.0);
      EXPECT_LE(Distance(middle, {100, 0}), 5 * 1.2);
    }
  pen.join = kJoinMiter;

  struct CapCase {
    int cap;
    float reach;  // beyond the start point, along the line
  };
  for (const CapCase cc : {CapCase{kCapSquare, 5}, CapCase{kCapPointed, 5}, CapCase{kCapRound, 10 / 1.5f}}) {
    pen.cap = cc.cap;
    RecordingSink sink;
    const tagFPOINT line[2] = {{50, 20}, {150, 20}};
    StrokeWideContour(line, 2, ContourEnds::kOpen, pen, sink);
    ASSERT_FALSE(sink.pieces.empty());
    float least_x = 1e9f;
    for (const tagFPOINT& p : sink.pieces.front().points) least_x = std::min(least_x, p.x);
    EXPECT_NEAR(least_x, 50 - cc.reach, 1e-4) << "cap " << cc.cap;
  }
}

TEST(WideLine, CalligraphicNibsKeepTheirStretchAcrossTheLine) {
  const tagFPOINT line[2] = {{0, 0}, {100, 0}};
  struct NibCase {
    float angle, stretch;
    tagFPOINT offset;  // edge a's first point from the start
  };
  const NibCase cases[] = {
      {0, 0.2f, {0, 1}},  // the nib lies along the line: its projection, lengthened to 0.2 x 10 / 2
      {0, 0, {5, 0.0005f}},  // no stretch: the nib vector itself
      {static_cast<float>(M_PI / 2), 0.2f, {0, 5}},  // across the line: longer than the stretch asks
      {0, 1, {0, -5}},                              // stretch 1: the round nib's normal
  };
  for (const NibCase& nc : cases) {
    tagFPOINT a[2], b[2];
    OffsetSegmentsF(a, b, line, 2, 10, nc.angle, nc.stretch);
    EXPECT_NEAR(a[0].x, nc.offset.x, 1e-3) << nc.angle << " " << nc.stretch;
    EXPECT_NEAR(a[0].y, nc.offset.y, 1e-3) << nc.angle << " " << nc.stretch;
    EXPECT_NEAR(b[1].x, 100 - nc.offset.x, 1e-3);
    EXPECT_NEAR(b[1].y, -nc.offset.y, 1e-3);
  }
}

TEST(WideLine, SegmentsIntersectWithinBothOrNot) {
  struct Case {
    tagFPOINT a, b, c, d;
    int inside;
    tagFPOINT at;
  };
  const Case cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, {5, 5}},
      {{0, 0}, {1, 1}, {0, 10}, {10, 0}, 0, {5, 5}},  // the lines meet beyond the first segment
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, 0, {kNoIntersection, kNoIntersection}},
      {{3, 4}, {10, 0}, {7, 7}, {3, 4}, 1, {3, 4}},  // a shared end
  };
  for (const Case& c : cases) {
    tagFPOINT at;
    EXPECT_EQ(GetIntersectF(c.a, c.b, c.c, c.d, at), c.inside);
    EXPECT_FLOAT_EQ(at.x, c.at.x);
    EXPECT_FLOAT_EQ(at.y, c.at.y);
  }
}

}  // namespace
