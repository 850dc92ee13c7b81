// SPDX-License-Identifier: GPL-3.0-or-later
// Curve fitting and the nearest point on a cubic: every input point of seeded freehand tracks
// lies within the tolerance of the fitted chain (measured here on a dense evaluation of each
// segment), the kinds and ends of the output, and the nearest point against dense sampling.
#include "kba/vector/geometry/curve_fitting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Takes over the two arrays that FitBezierCurve leaves in line. They start as null, so destruction
// does no harm when nothing was filled in.
struct Fitted {
  tagMEGAPLINE_RT line{nullptr, nullptr, 0, 0};
  ~Fitted() {
    delete[] line.points;
    delete[] line.kinds;
  }
};

// Projects p onto the line through a and b and clamps the parameter to the segment. For p (5, 3)
// and the segment (0, 0) to (4, 0), t = 20 / 16 is held at 1, and the distance is taken to the end
// (4, 0).
double SegmentDistance(tagDPOINT p, tagDPOINT a, tagDPOINT b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  // A segment of no length would divide by zero; t = 0 measures to its single point instead.
  const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The fitted chain as a dense polyline: each cubic at 400 parameters, each line as it is.
std::vector<tagDPOINT> Dense(const tagMEGAPLINE_RT& line) {
  auto at = [&](int i) { return tagDPOINT{static_cast<double>(line.points[i].x), static_cast<double>(line.points[i].y)}; };
  std::vector<tagDPOINT> dense{at(0)};
  // The kind at a point describes the segment that starts there. A cubic uses the three points
  // after it and its last point starts the next segment, so seven points with two cubics are
  // visited at i = 0 and 3.
  for (int i = 0; i + 1 < line.count;) {
    if (line.kinds[i] == kKindCubic) {
      const tagDPOINT p0 = at(i), p1 = at(i + 1), p2 = at(i + 2), p3 = at(i + 3);
      // Starts at 1 because the segment's first point is already the last one in the list.
      for (int s = 1; s <= 400; ++s) {
        const double t = s / 400.0, u = 1 - t;
        dense.push_back({u * u * u * p0.x + 3 * t * u * u * p1.x + 3 * t * t * u * p2.x + t * t * t * p3.x,
                         u * u * u * p0.y + 3 * t * u * u * p1.y + 3 * t * t * u * p2.y + t * t * t * p3.y});
      }
      i += 3;
    } else {
      dense.push_back(at(i + 1));
      i += 1;
    }
  }
  return dense;
}

// Measures to the chords between samples rather than to the samples, so the spacing of the samples
// does not add to the distance.
double DistanceToChain(tagDPOINT p, const std::vector<tagDPOINT>& dense) {
  double nearest = 1e300;
  for (size_t k = 0; k + 1 < dense.size(); ++k) nearest = std::min(nearest, SegmentDistance(p, dense[k], dense[k + 1]));
  return nearest;
}

// Walks the chain in the same steps as Dense. A failed ASSERT here ends only this helper, not the
// test that called it.
void ExpectWellFormed(const tagMEGAPLINE_RT& line) {
  ASSERT_GE(line.count, 2);
  EXPECT_EQ(line.kinds[line.count - 1], kKindEnd);
  for (int i = 0; i + 1 < line.count;) {
    if (line.kinds[i] == kKindCubic) {
      EXPECT_EQ(line.kinds[i + 1], kKindCubicControl1);
      EXPECT_EQ(line.kinds[i + 2], kKindCubicControl2);
      i += 3;
    } else {
      EXPECT_EQ(line.kinds[i], kKindLine);
      i += 1;
    }
  }
}

TEST(CurveFitting, EveryPointLiesWithinTheToleranceOfTheChain) {
  // The sequence of mt19937 is fixed by the standard, and taking it modulo 1000 avoids a
  // distribution whose results may differ between libraries.
  std::mt19937 random(30211);
  for (int track = 0; track < 20; ++track) {
    // A wandering stroke: a heading that turns a little at each step.
    std::vector<tagDPOINT> points;
    double x = 0, y = 0, heading = 0;
    for (int i = 0; i < 150; ++i) {
      points.push_back({x, y});
      // Turns by -0.3 up to just under 0.3 radians, about 17 degrees at most, before each step of
      // 20 units.
      heading += (static_cast<double>(random() % 1000) / 1000 - 0.5) * 0.6;
      x += 20 * std::cos(heading);
      y += 20 * std::sin(heading);
    }
    const double tolerance = 4.0;  // a distance of 2 units, squared
    Fitted fitted;
    FitBezierCurve(&fitted.line, points.data(), static_cast<int>(points.size()), tolerance);
    ExpectWellFormed(fitted.line);
    const std::vector<tagDPOINT> dense = Dense(fitted.line);
    for (const tagDPOINT& p : points) {
      // The error is measured at each point's own parameter; the output is rounded to whole units.
      EXPECT_LE(DistanceToChain(p, dense), std::sqrt(tolerance) + 1.0) << track;
    }
    // The chain must keep the ends of the track: the start is the origin, and the last point is
    // compared after rounding, since the output holds whole units.
    EXPECT_EQ(fitted.line.points[0].x, 0);
    EXPECT_EQ(fitted.line.points[fitted.line.count - 1].x, std::lround(points.back().x));
    EXPECT_EQ(fitted.line.flags, 0u);
  }
}

TEST(CurveFitting, LinesAndArcs) {
  const tagDPOINT two[2] = {{0, 0}, {10, 3}};
  Fitted straight;
  FitBezierCurve(&straight.line, two, 2, 1);
  ASSERT_EQ(straight.line.count, 2);
  EXPECT_EQ(straight.line.kinds[0], kKindLine);
  EXPECT_EQ(straight.line.kinds[1], kKindEnd);

  std::vector<tagDPOINT> level;
  // 51 points on one level must give lines only, however many segments the fit makes of them.
  for (int i = 0; i <= 50; ++i) level.push_back({i * 3.0, 7.0});
  Fitted flat;
  FitBezierCurve(&flat.line, level.data(), static_cast<int>(level.size()), 1);
  for (int i = 0; i + 1 < flat.line.count; ++i) EXPECT_EQ(flat.line.kinds[i], kKindLine);

  std::vector<tagDPOINT> arc;
  for (int degree = 0; degree <= 90; ++degree) {
    const double a = degree * std::numbers::pi / 180;
    arc.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  Fitted quarter;
  FitBezierCurve(&quarter.line, arc.data(), static_cast<int>(arc.size()), 1);
  ExpectWellFormed(quarter.line);
  EXPECT_EQ(quarter.line.kinds[0], kKindCubic);
  // A chain of n cubics has 3n + 1 points: 4 for one, 7 for two.
  EXPECT_LE(quarter.line.count, 7) << "one or two cubics";
  EXPECT_EQ(quarter.line.points[0].x, 100);
  EXPECT_EQ(quarter.line.points[quarter.line.count - 1].y, 100);
}

TEST(CurveFitting, TheNearestPointAgreesWithDenseSampling) {
  std::mt19937 random(211);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  for (int i = 0; i < 300; ++i) {
    tagNEARESTQUERY query;
    query.p = {coordinate(random), coordinate(random)};
    for (tagDPOINT& v : query.v) v = {coordinate(random), coordinate(random)};
    const double t = NearestPointOnBezier(&query);
    ASSERT_GE(t, 0);
    ASSERT_LE(t, 1);
    // Evaluates the cubic directly from its control points, so the check does not lean on the code
    // under test.
    auto distance = [&](double s) {
      const double u = 1 - s;
      const double x = u * u * u * query.v[0].x + 3 * s * u * u * query.v[1].x + 3 * s * s * u * query.v[2].x +
                       s * s * s * query.v[3].x;
      const double y = u * u * u * query.v[0].y + 3 * s * u * u * query.v[1].y + 3 * s * s * u * query.v[2].y +
                       s * s * s * query.v[3].y;
      return std::hypot(x - query.p.x, y - query.p.y);
    };
    double best = 1e300;
    for (int s = 0; s <= 100000; ++s) best = std::min(best, distance(s / 100000.0));
    // Compares distances, not parameters, because two far apart parameters can be equally near to
    // the point.
    EXPECT_LE(distance(t), best + 1e-4) << i;
  }
  // The curve runs along the x axis from 0 to 10. Points beyond either end have their nearest
  // point at that end, where the curve need not be perpendicular to the connecting line, so the
  // ends must be tried as well.
  tagNEARESTQUERY line{{20, 0}, {{0, 0}, {3, 0}, {6, 0}, {10, 0}}};
  EXPECT_EQ(NearestPointOnBezier(&line), 1);
  line.p = {-5, 1};
  EXPECT_EQ(NearestPointOnBezier(&line), 0);
  // Mirror symmetric about x = 5 with its top at (5, 6), straight below the query point, hence t =
  // 0.5.
  tagNEARESTQUERY symmetric{{5, 10}, {{0, 0}, {0, 8}, {10, 8}, {10, 0}}};
  EXPECT_NEAR(NearestPointOnBezier(&symmetric), 0.5, 1e-9);
}

}  // namespace
