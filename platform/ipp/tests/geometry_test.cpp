// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/ipp/ippi_geometry.h"
#include "platform/ipp/src/warp_rows.h"
#include "tests/support/test_support.h"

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

// Points on a 40 x 9 source with their four neighbours on it, their fractions spread over the
// step (whole pixels, halves, and fractions so near the next pixel that the weight is a whole step).
std::vector<double> GatherPoints(int count, double low, double high, unsigned seed) {
  std::vector<double> v(static_cast<size_t>(count));
  const double fractions[] = {0.0, 0.5, 0.99990, 0.25, 1.0 / 4096, 0.7311};
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const double whole = std::floor(low + (high - low) * ((seed >> 8) % 1000) / 1000.0);
    v[i] = whole + (i % 7 == 6 ? ((seed >> 4) % 997) / 997.0 : fractions[i % 6]);
  }
  return v;
}

// The Catmull-Rom weight of a tap at distance t.
double CatmullRom(double t) {
  t = std::fabs(t);
  return t < 1 ? (1.5 * t - 2.5) * t * t + 1 : t < 2 ? ((-0.5 * t + 2.5) * t - 4) * t + 2 : 0;
}

// Both fixed-point gathers: each dispatched target against the scalar run bit for bit, and the
// scalar run against the interpolation in double precision.
TEST(IppiWarpRows, EveryTargetGathersAsTheScalarRun) {
  using Run = int (*)(const Ipp8u*, int, int, const double*, const double*, const double*, int, Ipp8u*);
  using ScalarRun = int (*)(const Ipp8u*, int, int, const double*, const double*, const double*, int, int, Ipp8u*);
  struct Gather {
    Run run;
    ScalarRun scalar;
    int before, after;  // taps before and after the point's pixel
    int reach;          // pixels short of the row's end the left tap stays
    double tolerance;   // of the fixed-point weights, with the result's rounding
  };
  const Gather gathers[] = {{kp::ipp::LinearRun8u, kp::ipp::LinearRun8uScalar, 0, 1, 4, 0.6},
                            {kp::ipp::CubicRun8u, kp::ipp::CubicRun8uScalar, 1, 2, 5, 1.2}};
  constexpr int kWidth = 40, kHeight = 9, kCount = 67, kStop = 50;
  for (const Gather& g : gathers) {
    const double bounds[4] = {double(g.before), double(kWidth - g.reach + 1), double(g.before),
                              double(kHeight - g.after)};
    std::vector<double> sx = GatherPoints(kCount, bounds[0], bounds[1] - 1, 7);
    std::vector<double> sy = GatherPoints(kCount, bounds[2], bounds[3] - 1, 9);
    sx[kStop] = bounds[1];  // the first point outside ends the run
    for (const int channels : {1, 3}) {
      std::vector<Ipp8u> source(static_cast<size_t>(kWidth * kHeight * channels));
      for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<Ipp8u>(i * 37 % 251 + (i % 5 == 0) * 4);
      std::vector<Ipp8u> want(static_cast<size_t>(kCount * channels), 7);
      ASSERT_EQ(g.scalar(source.data(), kWidth * channels, channels, bounds, sx.data(), sy.data(), 0, kCount,
                         want.data()),
                kStop);
      for (int i = 0; i < kCount; ++i) {
        const int x = static_cast<int>(sx[i]), y = static_cast<int>(sy[i]);
        for (int c = 0; c < channels; ++c) {
          double exact = 0;
          for (int dy = -g.before; dy <= g.after; ++dy) {
            for (int dx = -g.before; dx <= g.after; ++dx) {
              const double wx = g.before ? CatmullRom(sx[i] - (x + dx)) : 1 - std::fabs(sx[i] - (x + dx));
              const double wy = g.before ? CatmullRom(sy[i] - (y + dy)) : 1 - std::fabs(sy[i] - (y + dy));
              exact += wx * wy * source[((y + dy) * kWidth + x + dx) * channels + c];
            }
          }
          if (i < kStop) {
            EXPECT_NEAR(want[i * channels + c], std::clamp(exact, 0.0, 255.0), g.tolerance) << i;
          } else {
            EXPECT_EQ(want[i * channels + c], 7) << i;  // nothing past the run
          }
        }
      }
      for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<Ipp8u> got(want.size(), 7);
        EXPECT_EQ(g.run(source.data(), kWidth * channels, channels, bounds, sx.data(), sy.data(), kCount, got.data()),
                  kStop);
        EXPECT_EQ(got, want) << hwy::TargetName(target) << " with " << channels << " channels";
      }
      hwy::SetSupportedTargetsForTest(0);
    }
  }
}

TEST(IppiWarpPerspective, EightBitPixelsAreTheSourceInterpolated) {
  // A turned and shrunk 8-bit picture of 1 and 3 channels: each destination pixel against the
  // bilinear interpolation of the source at the point it maps back to, inside and along the edges
  // (with smooth edges, those wholly inside: a destination pixel spans 1.43 source pixels).
  constexpr int kWidth = 61, kHeight = 47;
  const double a = 0.7 * std::cos(0.3), b = 0.7 * std::sin(0.3);
  const double forward[3][3] = {{a, -b, 20.5}, {b, a, 3.25}, {0, 0, 1}};
  for (const int channels : {1, 3}) {
    std::vector<Ipp8u> source(static_cast<size_t>(kWidth * kHeight * channels));
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<Ipp8u>((i * 7919) % 256);
    for (const bool smooth : {false, true}) {
      std::vector<Ipp8u> target(static_cast<size_t>(kWidth * kHeight * channels), 9);
      const int step = kWidth * channels;
      const auto warp = channels == 1 ? ippiWarpPerspective_8u_C1R : ippiWarpPerspective_8u_C3R;
      ASSERT_EQ(warp(source.data(), {kWidth, kHeight}, step, {0, 0, kWidth, kHeight}, target.data(), step,
                     {0, 0, kWidth, kHeight}, forward, IPPI_INTER_LINEAR | (smooth ? IPPI_SMOOTH_EDGE : 0)),
                ippStsNoErr);
      int checked = 0;
      for (int Y = 0; Y < kHeight; ++Y) {
        for (int X = 0; X < kWidth; ++X) {
          const double u = X - forward[0][2], v = Y - forward[1][2];
          const double sx = (a * u + b * v) / (a * a + b * b), sy = (-b * u + a * v) / (a * a + b * b);
          const double inside = std::min(std::min(sx + 0.5, kWidth - 0.5 - sx), std::min(sy + 0.5, kHeight - 0.5 - sy));
          if (inside < (smooth ? 1.0 : 0.0) || (!smooth && (sx >= kWidth - 0.5 || sy >= kHeight - 0.5))) continue;
          const int x = static_cast<int>(std::floor(sx)), y = static_cast<int>(std::floor(sy));
          auto at = [&](int px, int py, int c) {
            return source[(std::clamp(py, 0, kHeight - 1) * kWidth + std::clamp(px, 0, kWidth - 1)) * channels + c];
          };
          for (int c = 0; c < channels; ++c) {
            const double ax = sx - x, ay = sy - y;
            const double exact = (at(x, y, c) * (1 - ax) + at(x + 1, y, c) * ax) * (1 - ay) +
                                 (at(x, y + 1, c) * (1 - ax) + at(x + 1, y + 1, c) * ax) * ay;
            ASSERT_NEAR(target[(Y * kWidth + X) * channels + c], exact, 0.6) << X << "," << Y;
          }
          ++checked;
        }
      }
      EXPECT_GT(checked, kWidth * kHeight / 3);
      // Everywhere, partly covered edge pixels included, as the 16-bit warp of the same picture,
      // linear and cubic.
      std::vector<Ipp16u> wide_source(source.begin(), source.end());
      for (Ipp16u& v : wide_source) v = static_cast<Ipp16u>(v * 257);
      for (const int kind : {IPPI_INTER_LINEAR, IPPI_INTER_CUBIC}) {
        const int interpolation = kind | (smooth ? IPPI_SMOOTH_EDGE : 0);
        std::vector<Ipp8u> narrow(target.size(), 9);
        std::vector<Ipp16u> wide(target.size(), 9 * 257);
        ASSERT_EQ(warp(source.data(), {kWidth, kHeight}, step, {0, 0, kWidth, kHeight}, narrow.data(), step,
                       {0, 0, kWidth, kHeight}, forward, interpolation),
                  ippStsNoErr);
        const auto wide_warp = channels == 1 ? ippiWarpPerspective_16u_C1R : ippiWarpPerspective_16u_C3R;
        ASSERT_EQ(wide_warp(wide_source.data(), {kWidth, kHeight}, 2 * step, {0, 0, kWidth, kHeight}, wide.data(),
                            2 * step, {0, 0, kWidth, kHeight}, forward, interpolation),
                  ippStsNoErr);
        const double tolerance = kind == IPPI_INTER_LINEAR ? 1.0 : 1.5;
        for (size_t i = 0; i < narrow.size(); ++i) {
          ASSERT_NEAR(narrow[i], wide[i] / 257.0, tolerance) << kind << " " << i;
        }
      }
    }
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

// Where a bilinear transform takes (x, y).
void Forward(const double c[2][4], double x, double y, double* X, double* Y) {
  *X = c[0][0] * x * y + c[0][1] * x + c[0][2] * y + c[0][3];
  *Y = c[1][0] * x * y + c[1][1] * x + c[1][2] * y + c[1][3];
}

TEST(IppiWarpBilinear, TransformMapsTheRectangleCornersOntoTheQuad) {
  const double quad[4][2] = {{10, 5}, {90, 12}, {70, 60}, {20, 55}};
  double c[2][4];
  ASSERT_EQ(ippiGetBilinearTransform({2, 3, 41, 21}, quad, c), ippStsNoErr);
  const double corners[4][2] = {{2, 3}, {42, 3}, {42, 23}, {2, 23}};
  for (int i = 0; i < 4; ++i) {
    double X, Y;
    Forward(c, corners[i][0], corners[i][1], &X, &Y);
    EXPECT_NEAR(X, quad[i][0], 1e-9);
    EXPECT_NEAR(Y, quad[i][1], 1e-9);
  }
  const double concave[4][2] = {{0, 0}, {10, 0}, {2, 2}, {0, 10}};
  EXPECT_EQ(ippiGetBilinearTransform({0, 0, 4, 4}, concave, c), ippStsQuadErr);
  EXPECT_EQ(ippiGetBilinearTransform({0, 0, 0, 4}, quad, c), ippStsRectErr);
  EXPECT_EQ(ippiGetBilinearTransform({0, 0, 4, 1}, quad, c), ippStsSizeErr);
  const double flat[2][4] = {};
  std::vector<Ipp8u> source(16, 1), target(16, 7);
  EXPECT_EQ(ippiWarpBilinear_8u_C1R(source.data(), {4, 4}, 4, {0, 0, 4, 4}, target.data(), 4, {0, 0, 4, 4}, flat,
                                    IPPI_INTER_NN),
            ippStsCoeffErr);
  EXPECT_EQ(target, std::vector<Ipp8u>(16, 7));
}

// On a parallelogram the bilinear transform is the affine one: both warps give the same pixels.
TEST(IppiWarpBilinear, MatchesThePerspectiveWarpOnAParallelogram) {
  constexpr int kSide = 32;
  std::vector<Ipp8u> source(kSide * kSide * 3);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<Ipp8u>((i * 37) ^ (i >> 5));
  const double quad[4][2] = {{6, 4}, {40, 10}, {36, 44}, {2, 38}};
  double bilinear[2][4], perspective[3][3];
  ASSERT_EQ(ippiGetBilinearTransform({0, 0, kSide, kSide}, quad, bilinear), ippStsNoErr);
  ASSERT_EQ(ippiGetPerspectiveTransform({0, 0, kSide, kSide}, quad, perspective), ippStsNoErr);
  EXPECT_NEAR(bilinear[0][0], 0.0, 1e-12);
  for (const int interpolation : {IPPI_INTER_NN, IPPI_INTER_LINEAR, IPPI_INTER_CUBIC | IPPI_SMOOTH_EDGE}) {
    std::vector<Ipp8u> a(48 * 48 * 3, 9), b(48 * 48 * 3, 9);
    ASSERT_EQ(ippiWarpBilinear_8u_C3R(source.data(), {kSide, kSide}, kSide * 3, {0, 0, kSide, kSide}, a.data(),
                                      48 * 3, {0, 0, 48, 48}, bilinear, interpolation),
              ippStsNoErr);
    ASSERT_EQ(ippiWarpPerspective_8u_C3R(source.data(), {kSide, kSide}, kSide * 3, {0, 0, kSide, kSide}, b.data(),
                                         48 * 3, {0, 0, 48, 48}, perspective, interpolation),
              ippStsNoErr);
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += std::abs(a[i] - b[i]) > 1;
    EXPECT_LE(differing, 6) << interpolation;  // rounding at pixels exactly on an edge
  }
}

// Float ramps of x and y sampled linearly give back, at each destination pixel, the source
// point it was mapped to: that point must go forward onto the pixel itself.
TEST(IppiWarpBilinear, EachDestinationPixelShowsTheSourcePointThatMapsOntoIt) {
  constexpr int kWidth = 40, kHeight = 30;
  std::vector<Ipp32f> source(kWidth * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Ipp32f* p = &source[(y * kWidth + x) * 4];
      p[0] = static_cast<Ipp32f>(x);
      p[1] = static_cast<Ipp32f>(y);
      p[2] = 1.0f;
      p[3] = 0.5f;
    }
  }
  const double quad[4][2] = {{5, 3}, {70, 12}, {60, 55}, {12, 40}};  // not a parallelogram
  double c[2][4];
  ASSERT_EQ(ippiGetBilinearTransform({0, 0, kWidth, kHeight}, quad, c), ippStsNoErr);
  constexpr int kOut = 80;
  std::vector<Ipp32f> target(kOut * kOut * 4, -1.0f);
  ASSERT_EQ(ippiWarpBilinear_32f_C4R(source.data(), {kWidth, kHeight}, kWidth * 16, {0, 0, kWidth, kHeight},
                                     target.data(), kOut * 16, {0, 0, kOut, kOut}, c, IPPI_INTER_LINEAR),
            ippStsNoErr);
  int drawn = 0;
  for (int Y = 0; Y < kOut; ++Y) {
    for (int X = 0; X < kOut; ++X) {
      const Ipp32f* p = &target[(Y * kOut + X) * 4];
      if (p[2] < 0.0f) continue;  // not on the source: left as it was
      ++drawn;
      EXPECT_EQ(p[3], 0.5f);
      // Inside the rectangle's pixel centres the ramps are exact; at the edges they repeat.
      if (p[0] <= 0.0f || p[0] >= kWidth - 1 || p[1] <= 0.0f || p[1] >= kHeight - 1) continue;
      double fx, fy;
      Forward(c, p[0], p[1], &fx, &fy);
      EXPECT_NEAR(fx, X, 1e-3) << X << "," << Y;
      EXPECT_NEAR(fy, Y, 1e-3) << X << "," << Y;
    }
  }
  EXPECT_GT(drawn, 1500);
}

// ImageMagick's forward bilinear distortion of the same picture onto the same quadrangle (its
// pixel centres lie at +0.5) agrees with ours inside the quadrangle, away from its edges.
TEST(IppiWarpBilinear, AgreesWithImageMagicksBilinearDistortion) {
  constexpr int kWidth = 40, kHeight = 30, kOut = 80;
  std::vector<Ipp8u> source(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      source[y * kWidth + x] = static_cast<Ipp8u>(std::lround(128 + 100 * std::sin(x / 5.0) * std::cos(y / 4.0)));
    }
  }
  const double quad[4][2] = {{5, 3}, {70, 12}, {60, 70}, {12, 50}};
  double c[2][4];
  ASSERT_EQ(ippiGetBilinearTransform({0, 0, kWidth, kHeight}, quad, c), ippStsNoErr);
  std::vector<Ipp8u> ours(kOut * kOut, 0);
  ASSERT_EQ(ippiWarpBilinear_8u_C1R(source.data(), {kWidth, kHeight}, kWidth, {0, 0, kWidth, kHeight}, ours.data(),
                                    kOut, {0, 0, kOut, kOut}, c, IPPI_INTER_LINEAR),
            ippStsNoErr);

  const auto dir = kelvo::test::MakeTempDir("bilinear");
  kelvo::test::WriteGreyPgm(dir / "in.pgm", source, kWidth, kHeight);
  std::ostringstream points;
  const double corners[4][2] = {{0, 0}, {kWidth - 1, 0}, {kWidth - 1, kHeight - 1}, {0, kHeight - 1}};
  for (int i = 0; i < 4; ++i) {
    points << corners[i][0] + 0.5 << "," << corners[i][1] + 0.5 << " " << quad[i][0] + 0.5 << ","
           << quad[i][1] + 0.5 << " ";
  }
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/convert", {(dir / "in.pgm").string(), "-virtual-pixel", "edge", "-interpolate", "bilinear", "-define",
                           "distort:viewport=80x80+0+0", "-distort", "BilinearForward", points.str(), "-depth", "8",
                           (dir / "out.pgm").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<uint8_t> theirs = kelvo::test::ReadGreyPgm(dir / "out.pgm", kOut, kOut);
  ASSERT_FALSE(theirs.empty());
  // Compared: the pixels that points two pixels or more inside the picture map onto.
  std::vector<bool> inside(kOut * kOut, false);
  for (double y = 2; y <= kHeight - 3; y += 0.25) {
    for (double x = 2; x <= kWidth - 3; x += 0.25) {
      double fx, fy;
      Forward(c, x, y, &fx, &fy);
      const int X = static_cast<int>(std::lround(fx)), Y = static_cast<int>(std::lround(fy));
      if (X >= 0 && Y >= 0 && X < kOut && Y < kOut) inside[Y * kOut + X] = true;
    }
  }
  int compared = 0, worst = 0;
  for (int i = 0; i < kOut * kOut; ++i) {
    if (!inside[i]) continue;
    ++compared;
    worst = std::max(worst, std::abs(ours[i] - theirs[i]));
  }
  EXPECT_GT(compared, 1000);
  EXPECT_LE(worst, 2);
}

}  // namespace
