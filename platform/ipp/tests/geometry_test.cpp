// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <hwy/highway.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/ipp/ippi_geometry.h"
#include "platform/ipp/src/warp_rows.h"

namespace {

TEST(IppiWarpRows, EveryTargetMatchesTheScalarRow) {
  const double matrices[][9] = {{0.9, 0.1, 3.5, -0.2, 1.1, -7.25, 0.0, 0.0, 1.0},
                                {1.3, -0.4, 12.0, 0.25, 0.8, -3.0, 0.001, -0.0007, 0.9},
                                {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -0.01, 0.0, 0.5}};  // partly behind
  for (const auto& m : matrices) {
    constexpr int kCount = 67;  // a ragged end for every vector width
    std::vector<double> want_x(kCount), want_y(kCount);
    kp::ipp::MapWarpRowScalar(m, 13.0, -5, 0, kCount, want_x.data(), want_y.data());
    for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
      hwy::SetSupportedTargetsForTest(target);
      std::vector<double> x(kCount), y(kCount);
      kp::ipp::MapWarpRow(m, 13.0, -5, kCount, x.data(), y.data());
      EXPECT_EQ(0, std::memcmp(x.data(), want_x.data(), sizeof(double) * kCount)) << hwy::TargetName(target);
      EXPECT_EQ(0, std::memcmp(y.data(), want_y.data(), sizeof(double) * kCount)) << hwy::TargetName(target);
    }
    hwy::SetSupportedTargetsForTest(0);
  }
}

// 5 x 3 pixels numbered 0..14 row by row.
std::vector<Ipp8u> Numbered(int width, int height, int channels) {
  std::vector<Ipp8u> v(static_cast<size_t>(width * height * channels));
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<Ipp8u>(i / channels * 3 + i % channels);
  return v;
}

TEST(IppiRotate, QuarterTurnsAboutTheCentreMovePixelsExactly) {
  // A quarter turn (90: counter-clockwise as seen with y down) of 5 x 3 into 3 x 5, shifted so
  // that column x of the source lands on row 4 - x.
  const std::vector<Ipp8u> source = Numbered(5, 3, 3);
  for (const int interpolation : {IPPI_INTER_NN, IPPI_INTER_LINEAR, IPPI_INTER_CUBIC}) {
    std::vector<Ipp8u> target(3 * 5 * 3, 0);
    ASSERT_EQ(ippiRotate_8u_C3R(source.data(), {5, 3}, 15, {0, 0, 5, 3}, target.data(), 9, {0, 0, 3, 5}, 90.0, 0.0,
                                4.0, interpolation),
              ippStsNoErr);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 3; ++x) {
        for (int c = 0; c < 3; ++c) {
          EXPECT_EQ(target[(y * 3 + x) * 3 + c], source[(x * 5 + (4 - y)) * 3 + c]) << x << "," << y;
        }
      }
    }
  }
}

TEST(IppiRotate, AddRotateShiftKeepsTheCentreInPlace) {
  double x = 0.0, y = 0.0;
  ASSERT_EQ(ippiAddRotateShift(7.0, 3.0, 33.0, &x, &y), ippStsNoErr);
  const double a = 33.0 * M_PI / 180.0;
  EXPECT_NEAR(7.0 * std::cos(a) + 3.0 * std::sin(a) + x, 7.0, 1e-12);
  EXPECT_NEAR(-7.0 * std::sin(a) + 3.0 * std::cos(a) + y, 3.0, 1e-12);
}

TEST(IppiWarpPerspective, TransformMapsTheRectangleCornersOntoTheQuad) {
  const double quad[4][2] = {{10, 5}, {90, 12}, {70, 60}, {20, 55}};
  double c[3][3];
  ASSERT_EQ(ippiGetPerspectiveTransform({2, 3, 41, 21}, quad, c), ippStsNoErr);
  const double corners[4][2] = {{2, 3}, {42, 3}, {42, 23}, {2, 23}};
  for (int i = 0; i < 4; ++i) {
    const double w = c[2][0] * corners[i][0] + c[2][1] * corners[i][1] + c[2][2];
    EXPECT_NEAR((c[0][0] * corners[i][0] + c[0][1] * corners[i][1] + c[0][2]) / w, quad[i][0], 1e-9);
    EXPECT_NEAR((c[1][0] * corners[i][0] + c[1][1] * corners[i][1] + c[1][2]) / w, quad[i][1], 1e-9);
  }
}

TEST(IppiWarpPerspective, RefusesWithoutWriting) {
  const double concave[4][2] = {{0, 0}, {10, 0}, {2, 2}, {0, 10}};
  const double line[4][2] = {{0, 0}, {5, 0}, {10, 0}, {0, 10}};
  const double good[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
  double c[3][3];
  EXPECT_EQ(ippiGetPerspectiveTransform({0, 0, 4, 4}, concave, c), ippStsQuadErr);
  EXPECT_EQ(ippiGetPerspectiveTransform({0, 0, 4, 4}, line, c), ippStsQuadErr);
  EXPECT_EQ(ippiGetPerspectiveTransform({0, 0, 0, 4}, good, c), ippStsRectErr);
  EXPECT_EQ(ippiGetPerspectiveTransform({0, 0, 1, 4}, good, c), ippStsSizeErr);
  std::vector<Ipp8u> source(16, 200), target(16, 7);
  EXPECT_EQ(ippiWarpPerspectiveQuad_8u_C1R(source.data(), {4, 4}, 4, {0, 0, 4, 4}, good, target.data(), 4,
                                           {0, 0, 4, 4}, concave, IPPI_INTER_NN),
            ippStsQuadErr);
  EXPECT_EQ(ippiWarpPerspectiveQuad_8u_C1R(source.data(), {4, 4}, 4, {0, 0, 4, 4}, good, target.data(), 3,
                                           {0, 0, 4, 4}, good, IPPI_INTER_NN),
            ippStsStepErr);
  EXPECT_EQ(ippiWarpPerspectiveQuad_8u_C1R(source.data(), {4, 4}, 4, {0, 0, 4, 4}, good, target.data(), 4,
                                           {0, 0, 4, 4}, good, 3),
            ippStsInterpolationErr);
  for (Ipp8u v : target) EXPECT_EQ(v, 7);
}

TEST(IppiWarpPerspective, WritesOnlyWhereTheSourceLandsAndSmoothsItsEdge) {
  // A 4 x 4 white square onto the middle of a 12 x 12 black picture, scaled by two.
  const double from[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
  const double to[4][2] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  const std::vector<Ipp16u> source(16, 60000);
  for (const bool smooth : {false, true}) {
    std::vector<Ipp16u> target(144, 0);
    ASSERT_EQ(ippiWarpPerspectiveQuad_16u_C1R(source.data(), {4, 4}, 8, {0, 0, 4, 4}, from, target.data(), 24,
                                              {0, 0, 12, 12}, to, IPPI_INTER_LINEAR | (smooth ? IPPI_SMOOTH_EDGE : 0)),
              ippStsNoErr);
    // Source pixels cover -0.5 .. 3.5, which land on 1 .. 9: pixels 1 to 8 are drawn, and with
    // smooth edges pixels 1 and 9 half, being cut through their centres.
    EXPECT_EQ(target[0], 0);
    EXPECT_EQ(target[5 * 12 + 5], 60000);
    EXPECT_EQ(target[5 * 12 + 2], 60000);
    EXPECT_EQ(target[5 * 12 + 8], 60000);
    EXPECT_EQ(target[5 * 12 + 10], 0);
    EXPECT_EQ(target[5 * 12 + 1], smooth ? 30000 : 60000);
    EXPECT_EQ(target[5 * 12 + 9], smooth ? 30000 : 0);
  }
}

}  // namespace
