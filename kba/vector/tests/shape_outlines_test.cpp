// SPDX-License-Identifier: GPL-3.0-or-later
// Rectangle and ellipse outlines: the arc constant's bits, every corner code on a worked
// frame, ellipses in upright, rotated and skewed frames against the analytic ellipse (largest
// deviation), and arcs and pies cut from the quarters.
#include "kba/vector/geometry/shape_outlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Outline {
  explicit Outline(tagMEGAPPLINE_RT* made) : mppl(made) {}
  ~Outline() { Delete(mppl); }
  const tagMEGAPLINE_RT& line() const { return mppl->lines[0]; }
  tagMEGAPPLINE_RT* mppl;
};

const POINT kFrame[4] = {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}};

TEST(ShapeOutlines, TheArcConstantsBits) {
  uint32_t bits = 0;
  std::memcpy(&bits, &kArcConstant, sizeof bits);
  EXPECT_EQ(bits, 0x3F0E0241u);
}

TEST(ShapeOutlines, RectanglesWithEveryCornerCode) {
  const Outline plain(CreateMegaPPLineAsRectangle(&kFrame[0], &kFrame[1], &kFrame[2], &kFrame[3], 2, 0));
  ASSERT_EQ(plain.line().count, 5);
  EXPECT_EQ(plain.line().kinds[4], kKindEnd);
  EXPECT_EQ(plain.line().flags, 1u);
  const Outline round(CreateMegaPPLineAsRectangle(&kFrame[0], &kFrame[1], &kFrame[2], &kFrame[3], 2, 1));
  ASSERT_EQ(round.line().count, 17);
  const struct {
    LONG x, y;
    int32_t kind;
  } first[] = {{250, 0, 1}, {750, 0, 2}, {889, 0, 3}, {1000, 111, 4}, {1000, 250, 1}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(round.line().points[i].x, first[i].x) << i;
    EXPECT_EQ(round.line().points[i].y, first[i].y) << i;
    EXPECT_EQ(round.line().kinds[i], first[i].kind) << i;
  }
  EXPECT_EQ(round.line().points[16].x, 250);
  EXPECT_EQ(round.line().kinds[16], kKindEnd);
  const Outline chamfer(CreateMegaPPLineAsRectangle(&kFrame[0], &kFrame[1], &kFrame[2], &kFrame[3], 4, 1));
  ASSERT_EQ(chamfer.line().count, 9);
  EXPECT_EQ(chamfer.line().points[1].x, 750);
  EXPECT_EQ(chamfer.line().points[2].x, 1000);
  EXPECT_EQ(chamfer.line().points[2].y, 250);
  const Outline inward(CreateMegaPPLineAsRectangle(&kFrame[0], &kFrame[1], &kFrame[2], &kFrame[3], 3, 1));
  ASSERT_EQ(inward.line().count, 17);
  // The arc around P2 bulges inwards: its controls lie inside the frame, towards the centre.
  EXPECT_EQ(inward.line().points[2].x, 750);
  EXPECT_EQ(inward.line().points[2].y, 139);
  EXPECT_EQ(inward.line().points[3].x, 861);
  EXPECT_EQ(inward.line().points[3].y, 250);
}

// The largest deviation of the outline's cubics from the ellipse inscribed in the frame, in the
// frame's own coordinates (u, v in -1..1), where that ellipse is the unit circle.
double LargestDeviation(const tagMEGAPLINE_RT& line, const POINT* f) {
  const double ox = (f[0].x + f[2].x) / 2.0, oy = (f[0].y + f[2].y) / 2.0;
  const double ux = (f[1].x - f[0].x) / 2.0, uy = (f[1].y - f[0].y) / 2.0;
  const double vx = (f[3].x - f[0].x) / 2.0, vy = (f[3].y - f[0].y) / 2.0;
  const double det = ux * vy - uy * vx;
  double worst = 0;
  for (int i = 0; i + 3 < line.count; i += 3) {
    EXPECT_EQ(line.kinds[i], kKindCubic);
    for (int s = 0; s <= 100; ++s) {
      const double t = s / 100.0, w = 1 - t;
      double x = 0, y = 0;
      const double weights[4] = {w * w * w, 3 * t * w * w, 3 * t * t * w, t * t * t};
      for (int k = 0; k < 4; ++k) x += weights[k] * line.points[i + k].x, y += weights[k] * line.points[i + k].y;
      const double u = ((x - ox) * vy - (y - oy) * vx) / det, v = (ux * (y - oy) - uy * (x - ox)) / det;
      worst = std::max(worst, std::fabs(std::hypot(u, v) - 1));
    }
  }
  return worst;
}

TEST(ShapeOutlines, EllipsesFollowTheAnalyticShape) {
  const POINT frames[][4] = {
      {{0, 0}, {20000, 0}, {20000, 10000}, {0, 10000}},
      {{10000, 0}, {20000, 10000}, {10000, 20000}, {0, 10000}},  // turned by 45 degrees
      {{0, 0}, {20000, 0}, {26000, 12000}, {6000, 12000}},       // skewed
  };
  for (const auto& f : frames) {
    const Outline ellipse(CreateMegaPPLineAsCircle(&f[0], &f[1], &f[2], &f[3], 0, 0, 1));
    ASSERT_EQ(ellipse.line().count, 13);
    EXPECT_EQ(ellipse.line().flags, 1u) << "whole, whatever open says";
    EXPECT_LT(LargestDeviation(ellipse.line(), f), 0.002);
  }
  const Outline same(CreateMegaPPLineAsCircle(&kFrame[0], &kFrame[1], &kFrame[2], &kFrame[3], 1.0f, 1.0f, 1));
  EXPECT_EQ(same.line().count, 13);
}

TEST(ShapeOutlines, ArcsAndPies) {
  const POINT f[4] = {{0, 0}, {20000, 0}, {20000, 10000}, {0, 10000}};
  const float quarter = static_cast<float>(M_PI / 2);
  const Outline first(CreateMegaPPLineAsCircle(&f[0], &f[1], &f[2], &f[3], 0, quarter, 1));
  ASSERT_EQ(first.line().count, 4) << "arc 0 and its end";
  EXPECT_EQ(first.line().points[0].x, 20000);  // Q0, the middle of P2P3
  EXPECT_EQ(first.line().points[3].x, 10000);  // Q1, the middle of P1P2
  EXPECT_EQ(first.line().points[3].y, 0);
  EXPECT_EQ(first.line().flags, 0u);
  const Outline rest(CreateMegaPPLineAsCircle(&f[0], &f[1], &f[2], &f[3], quarter, 0, 1));
  EXPECT_EQ(rest.line().count, 10) << "quarters 1, 2 and 3";
  const Outline pie(CreateMegaPPLineAsCircle(&f[0], &f[1], &f[2], &f[3], 0.2f, 1.2f, 0));
  const tagMEGAPLINE_RT& line = pie.line();
  EXPECT_EQ(line.flags, 1u);
  EXPECT_EQ(line.points[line.count - 2].x, 10000) << "the centre";
  EXPECT_EQ(line.points[line.count - 1].x, line.points[0].x);
  EXPECT_EQ(line.kinds[line.count - 1], kKindEnd);
  EXPECT_LT(LargestDeviation(line, f), 0.003) << "a cut quarter stays on the ellipse";
}

}  // namespace
