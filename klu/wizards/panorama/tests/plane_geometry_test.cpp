// SPDX-License-Identifier: GPL-3.0-or-later
// The plane helpers of the panorama engine: directions, rotations and their inverses, rotated
// sizes and the integer limits of a bounds accumulator.
#include "klu/wizards/panorama/plane_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "klu/wizards/panorama/alignment_names.h"

namespace {

TEST(PlaneGeometry, VectorAngleIsClockwiseFromUpWithTheTenDigitPi) {
  struct Case {
    float dx, dy;
    double degrees, tolerance;
  };
  const Case cases[] = {
      {0, -1, 0, 0},
      {1, 0, 90, 0},
      {0, 1, 180, 0},
      {-1, 0, 270, 0},
      {0, 0, 0, 0},
      // pi taken as 3.1415926535 leaves the diagonal about 1.1e-9 short of 45
      {1, -1, 44.9999999989, 3e-10},
      {1, 1, 135.0000000011, 3e-10},
      {-1, 1, 224.9999999989, 3e-10},
      {-1, -1, 315.0000000011, 3e-10},
  };
  for (const Case& c : cases) EXPECT_NEAR(GetVectorAngle(c.dx, c.dy), c.degrees, c.tolerance) << c.dx << "," << c.dy;
}

TEST(PlaneGeometry, RotationsTurnClockwiseOnScreenAndKeepTheCentre) {
  float x = 10, y = 0;
  RotatePoint(&x, &y, 0, 0, 90);
  EXPECT_NEAR(x, 0, 1e-5);
  EXPECT_NEAR(y, -10, 1e-5);
  double dx = 3, dy = 4;
  EXPECT_NEAR(RotatePointD(&dx, &dy, 3, 4, 60), 0.5, 1e-12);
  EXPECT_EQ(dx, 3);
  EXPECT_EQ(dy, 4);
  const POINT rounded = RoundPoint(2.5f, -2.5f);
  EXPECT_EQ(rounded.x, 3);
  EXPECT_EQ(rounded.y, -3);
}

// The alignment wizards' model: reference = R(theta) (current - c) + c + (sx, sy) with
// R = [cos, -sin; sin, cos], reached by passing -theta and -sy; the inverse brings it back.
TEST(PlaneGeometry, RotateAndShiftFollowsTheAlignmentModelAndIsUndone) {
  const double cx = 200, cy = 150, sx = 12.5, sy = -7.25;
  for (const double degrees : {0.0, 3.0, -17.5, 90.0}) {
    const double theta = degrees * M_PI / 180;
    for (const auto& p : {std::pair{10.0, 20.0}, std::pair{390.0, 280.0}, std::pair{cx - sx, cy + sy}}) {
      double x = p.first, y = p.second;
      RotateShiftPoint(&x, &y, cx, cy, sx, -sy, -theta);
      const double ex = p.first - cx, ey = p.second - cy;
      EXPECT_NEAR(x, std::cos(theta) * ex - std::sin(theta) * ey + cx + sx, 1e-9) << degrees;
      EXPECT_NEAR(y, std::sin(theta) * ex + std::cos(theta) * ey + cy + sy, 1e-9) << degrees;
      RotateShiftPointInverse(&x, &y, cx, cy, sx, -sy, -theta);
      EXPECT_NEAR(x, p.first, 1e-9);
      EXPECT_NEAR(y, p.second, 1e-9);
    }
  }
}

TEST(PlaneGeometry, RotatedSizes) {
  struct Case {
    int w, h;
    double degrees;
    int rw, rh;
  };
  const Case cases[] = {
      {640, 480, 0, 640, 480},  {640, 480, 90, 480, 640}, {640, 480, -90, 480, 640},
      {100, 100, 45, 140, 140}, {400, 300, 10, 446, 364},
  };
  for (const Case& c : cases) {
    int rw = 0, rh = 0;
    GetRotatedSize(c.w, c.h, c.degrees, &rw, &rh);
    EXPECT_EQ(rw, c.rw) << c.w << "x" << c.h << " at " << c.degrees;
    EXPECT_EQ(rh, c.rh) << c.w << "x" << c.h << " at " << c.degrees;
  }
  // The centre of the image lands on the centre of the rotated canvas.
  float x = 200, y = 150;
  MapPointToRotated(&x, &y, 400, 300, 10);
  EXPECT_NEAR(x, 446 / 2, 1e-4);
  EXPECT_NEAR(y, 364 / 2, 1e-4);
}

TEST(PlaneGeometry, BoundsLimitsAndSizes) {
  struct Case {
    double maxX, maxY, minX, minY;
    int loX, loY, hiX, hiY, width, height;
  };
  const Case cases[] = {
      {10, 15, -10, 5, -10, 5, 10, 15, 20, 11},            // straddling 0, and not
      {10.05, 15.2, -10.05, 4.9, -10, 4, 10, 16, 20, 13},  // fractions up to 0.1 are dropped
      {-3.2, -1.05, -7.2, -9.9, -8, -10, -4, -1, 5, 10},   // wholly negative
  };
  for (const Case& c : cases) {
    sBounds bounds;
    InitBounds(&bounds, c.maxX, c.maxY, c.minX, c.minY);
    int loX = 0, loY = 0, hiX = 0, hiY = 0, width = 0, height = 0;
    GetBoundsRect(&bounds, &loX, &loY, &hiX, &hiY);
    GetBoundsSize(&bounds, &width, &height);
    EXPECT_EQ(loX, c.loX) << c.minX;
    EXPECT_EQ(loY, c.loY) << c.minY;
    EXPECT_EQ(hiX, c.hiX) << c.maxX;
    EXPECT_EQ(hiY, c.hiY) << c.maxY;
    EXPECT_EQ(width, c.width) << c.minX << ".." << c.maxX;
    EXPECT_EQ(height, c.height) << c.minY << ".." << c.maxY;
  }
  // One point may move both ends of a freshly seeded accumulator.
  sBounds bounds;
  InitBounds(&bounds, -100, -100, 100, 100);
  AddToBounds(&bounds, 3, -4);
  EXPECT_EQ(bounds.minX, 3);
  EXPECT_EQ(bounds.maxX, 3);
  EXPECT_EQ(bounds.minY, -4);
  EXPECT_EQ(bounds.maxY, -4);
}

}  // namespace
