// SPDX-License-Identifier: GPL-3.0-or-later
// Float path commands and their flattening: the builder's edge cases, the polyline's points
// and origins, and flattened curves against dense sampling of the analytic curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kba/vector/polygon/float_path.h"

namespace {

// Checks path building and flattening by comparing command kinds, point counts and coordinates
// with known values. Kinds reduces a path to its sequence of command kinds for the builder cases,
// while Hermite and DistanceToPolyline supply an independent curve and a distance for the random
// cubics. The remaining tests use shapes whose point counts can be worked out by hand, such as a
// half circle or a repeated point.
std::vector<int> Kinds(const CFloatPath& path) {
  std::vector<int> kinds;
  for (int i = 0; i < path.CommandCount(); ++i) kinds.push_back(path.Command(i).Kind());
  return kinds;
}

TEST(FloatPath, BuilderCases) {
  CFloatPath a;
  EXPECT_EQ(a.LineTo(1, 2), 0);
  EXPECT_EQ(Kinds(a), (std::vector<int>{kPathMove})) << "a line on an empty path is a move";

  CFloatPath b;
  b.MoveTo(0, 0);
  // The chain's end point is given first and its control points follow. LineTo then ends the
  // chain, so its coordinates must not overwrite the 10 stored in the head.
  b.QuadSplineTo(10, 0);
  b.QuadSplinePoint(3, 5);
  b.QuadSplinePoint(7, 5);
  b.LineTo(20, 0);
  EXPECT_EQ(Kinds(b), (std::vector<int>{kPathMove, kPathQuadHead, kPathChainPoint, kPathChainPoint, kPathLine}));
  // The count covers the two control points, not the head command itself.
  EXPECT_EQ(b.Command(1).chain_count, 2);
  EXPECT_EQ(b.Command(1).x, 10) << "the chain keeps its own end point";

  CFloatPath c;
  c.MoveTo(0, 0);
  c.QuadSplineTo(10, 0);
  c.QuadSplinePoint(3, 5);
  // The head and its one control point are both removed, leaving the close directly after the
  // move.
  c.Close();
  EXPECT_EQ(Kinds(c), (std::vector<int>{kPathMove, kPathClose})) << "closing cancels the chain";

  CFloatPath d;
  // Without a current point both calls return -1 and add no command.
  EXPECT_EQ(d.ForcePoint(), -1);
  EXPECT_EQ(d.Close(), -1);
  EXPECT_EQ(d.CommandCount(), 0);
  d.MoveTo(0, 0);
  // The returned 1 is the index of the new line, after the move at 0.
  EXPECT_EQ(d.QuadSplinePoint(4, 4), 1);
  EXPECT_EQ(Kinds(d), (std::vector<int>{kPathMove, kPathLine})) << "a chain point without a chain is a line";
}

// Hermite form as the path defines it.
void Hermite(double t, double p0x, double p0y, const PathCommand& c, double* x, double* y) {
  // Weights of the start point, start tangent, end point and end tangent. At t = 0 only h00 is 1
  // and the rest are 0; at t = 0.5 they are 0.5, 0.125, 0.5 and -0.125.
  const double h00 = 2 * t * t * t - 3 * t * t + 1, h10 = t * t * t - 2 * t * t + t, h01 = -2 * t * t * t + 3 * t * t,
               h11 = t * t * t - t * t;
  *x = h00 * p0x + h10 * c.sx + h01 * c.x + h11 * c.tx;
  *y = h00 * p0y + h10 * c.sy + h01 * c.y + h11 * c.ty;
}

// Takes the smallest distance over all segments. With fewer than two points there is no segment
// and the result stays 1e300, which fails an upper bound check.
double DistanceToPolyline(const CFloatPath& path, double x, double y) {
  double best = 1e300;
  for (int i = 0; i + 1 < path.PolylineCount(); ++i) {
    const PolylinePoint &a = path.Point(i), &b = path.Point(i + 1);
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // Projects the point onto the segment's line and clamps to its ends. A segment of zero length
    // uses its start, which avoids a division by zero.
    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(a.x + t * dx - x, a.y + t * dy - y));
  }
  return best;
}

// The tangents of every piece lie within the threshold of its chord, so its control points
// lie within a third of it: the curve stays that close to the polyline.
TEST(FloatPath, FlattenedCubicsStayNearTheCurveAndTheirPointsOnIt) {
  // The fixed seed makes the generator give the same numbers on every run, so a failure can be
  // repeated.
  std::mt19937 random(222);
  std::uniform_real_distribution<double> place(0, 200);
  for (int n = 0; n < 50; ++n) {
    CFloatPath path;
    const double x0 = place(random), y0 = place(random);
    path.MoveTo(static_cast<float>(x0), static_cast<float>(y0));
    // The end point lies in 0 to 200 like the start, while the two tangents are shifted to -100 to
    // 100 so that they point in all directions.
    path.CubicTo(static_cast<float>(place(random)), static_cast<float>(place(random)),
                 static_cast<float>(place(random) - 100), static_cast<float>(place(random) - 100),
                 static_cast<float>(place(random) - 100), static_cast<float>(place(random) - 100));
    const float threshold = n % 2 ? 1.0f : 0.25f;
    path.FlattenWithOrigins(threshold);
    const PathCommand& c = path.Command(1);
    // Point 0 comes from the move, so the check starts with the first point made by the cubic.
    for (int i = 1; i < path.PolylineCount(); ++i) {
      double x = 0, y = 0;
      Hermite(path.Point(i).t, x0, y0, c, &x, &y);
      EXPECT_NEAR(path.Point(i).x, x, 1e-3) << "point " << i << " lies on the curve at its parameter";
      EXPECT_NEAR(path.Point(i).y, y, 1e-3);
    }
    double worst = 0;
    // Samples 2001 places on the exact curve and keeps the largest gap. This catches a piece that
    // was left too coarse, which the check of the polyline's own points cannot show.
    for (int k = 0; k <= 2000; ++k) {
      double x = 0, y = 0;
      Hermite(k / 2000.0, x0, y0, c, &x, &y);
      worst = std::max(worst, DistanceToPolyline(path, x, y));
    }
    // The bound is about 0.334 for threshold 1 and 0.084 for 0.25, the last 0.001 allowing for
    // float rounding.
    EXPECT_LT(worst, threshold / 3 + 1e-3) << "cubic " << n;
  }
}

TEST(FloatPath, FlatteningCases) {
  CFloatPath straight;
  straight.MoveTo(0, 0);
  straight.CubicTo(30, 0, 10, 0, 10, 0);
  straight.Flatten(1.0f);
  EXPECT_EQ(straight.PolylineCount(), 2) << "a straight cubic has no intermediate points";

  CFloatPath half;
  half.MoveTo(0, 0);
  half.ArcTo(2, 0, 1, 1, 0, false, true);
  half.FlattenWithOrigins(1.0f);
  // A half circle spans about 3.14 radians, so steps of 0.1 give 31 inner samples, 0.1 to 3.1,
  // besides the two ends.
  EXPECT_EQ(half.PolylineCount(), 2 + 31) << "samples every 0.1 radian over a half circle";
  for (int i = 0; i < half.PolylineCount(); ++i)
    EXPECT_NEAR(std::hypot(half.Point(i).x - 1, half.Point(i).y), 1, 1e-5) << i;

  CFloatPath flat_arc;
  flat_arc.MoveTo(0, 0);
  flat_arc.ArcTo(5, 5, 1e-4f, 3, 0, false, false);
  flat_arc.Flatten(1.0f);
  EXPECT_EQ(flat_arc.PolylineCount(), 2) << "a radius of 1e-4 is a straight line";

  CFloatPath repeated;
  repeated.MoveTo(0, 0);
  repeated.LineTo(5, 5);
  repeated.LineTo(5, 5);
  repeated.MoveTo(5, 5);
  repeated.Flatten(1.0f);
  // The points left are the first move, the line to (5, 5) and the second move, although that move
  // lands on the same place.
  ASSERT_EQ(repeated.PolylineCount(), 3) << "a repeated line point is dropped, a move is not";
  EXPECT_EQ(repeated.Point(2).kind, kPolylineMoveTo);
  EXPECT_EQ(repeated.Command(2).polyline_end, 1) << "the dropped point's command ends where the one before did";
  EXPECT_EQ(repeated.AddForcedPolylinePoint(), -1) << "no forced point right after a move";
}

TEST(FloatPath, CoincidentEndsSubdivideUntilTheTangentsAreShort) {
  CFloatPath loop;
  loop.MoveTo(0, 0);
  // The end equals the start, so the chord has no length and cannot by itself show that the curve
  // needs splitting; only the tangents do.
  loop.CubicTo(0, 0, 30, 30, 30, -30);
  loop.FlattenWithOrigins(0.5f);
  // 8 levels at most: 255 points inside.
  EXPECT_GT(loop.PolylineCount(), 10);
  // Eight halvings give 256 pieces with 255 joints between them, plus the two ends.
  EXPECT_LE(loop.PolylineCount(), 2 + 255);
}

}  // namespace
