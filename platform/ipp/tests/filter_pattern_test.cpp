// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/ipp/ippi_filter_pattern.h"
#include "tests/support/test_support.h"

namespace {

TEST(IppiImageRamp, EachAxisRoundedAndSaturated) {
  struct Case { IppiAxis axis; float offset; float slope; std::vector<Ipp8u> expected; };
  // 3 × 2 pixels.
  for (const Case& c : {Case{ippAxsHorizontal, 0.0f, 0.6f, {0, 1, 1, 0, 1, 1}},
                        Case{ippAxsVertical, 10.0f, 250.0f, {10, 10, 10, 255, 255, 255}},
                        Case{ippAxsBoth, 1.0f, 2.0f, {1, 1, 1, 1, 3, 5}},
                        Case{ippAxsHorizontal, -3.0f, 1.0f, {0, 0, 0, 0, 0, 0}}}) {
    std::vector<Ipp8u> image(6);
    ASSERT_EQ(ippiImageRamp_8u_C1R(image.data(), 3, {3, 2}, c.offset, c.slope, c.axis), ippStsNoErr);
    EXPECT_EQ(image, c.expected) << c.axis << " " << c.offset << " " << c.slope;
  }
  std::vector<Ipp32f> rgba(2 * 4);
  ASSERT_EQ(ippiImageRamp_32f_C4R(rgba.data(), 32, {2, 1}, 0.5f, 0.25f, ippAxsHorizontal), ippStsNoErr);
  EXPECT_EQ(rgba, (std::vector<Ipp32f>{0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 0.75f, 0.75f}));
  EXPECT_EQ(ippiImageRamp_8u_C1R(static_cast<Ipp8u*>(nullptr), 3, {3, 2}, 0, 1, ippAxsBoth), ippStsNullPtrErr);
  std::vector<Ipp8u> untouched(6, 7);
  EXPECT_EQ(ippiImageRamp_8u_C1R(untouched.data(), 3, {3, 2}, 0, 1, static_cast<IppiAxis>(3)), ippStsBadArgErr);
  EXPECT_EQ(untouched, std::vector<Ipp8u>(6, 7));
}

TEST(IppiImageJaehne, RingsAroundTheCentreOverTheWholeRange) {
  constexpr int kSide = 64;
  std::vector<Ipp16u> image(kSide * kSide * 3);
  ASSERT_EQ(ippiImageJaehne_16u_C3R(image.data(), kSide * 6, {kSide, kSide}), ippStsNoErr);
  const auto at = [&](int x, int y, int c) { return image[(y * kSide + x) * 3 + c]; };
  // The rings are centred between the middle pixels of an even side.
  const double phase = 0.5 * M_PI * (31.5 * 31.5 * 2) / kSide;
  EXPECT_EQ(at(0, 0, 0), std::lround(65535.0 * (std::sin(phase) + 1.0) / 2.0));
  EXPECT_EQ(at(0, 0, 0), at(kSide - 1, kSide - 1, 0));
  EXPECT_EQ(at(3, 10, 0), at(kSide - 4, 10, 0));
  Ipp16u low = 65535, high = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      EXPECT_EQ(at(x, y, 0), at(x, y, 2));
      EXPECT_EQ(at(x, y, 0), at(y, x, 1));  // symmetric in x and y on a square
      low = std::min(low, at(x, y, 0));
      high = std::max(high, at(x, y, 0));
    }
  }
  EXPECT_LT(low, 300);
  EXPECT_GT(high, 65235);
  std::vector<Ipp32f> floats(kSide);
  ASSERT_EQ(ippiImageJaehne_32f_C1R(floats.data(), kSide * 4, {kSide, 1}), ippStsNoErr);
  for (const float v : floats) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
}

TEST(IppiFilterBox, MeanOfTheMaskAroundTheAnchor) {
  // A 5 × 4 source; the 3 × 2 destination reads it from (1, 1) with a 3 × 3 mask at (1, 1).
  std::vector<Ipp8u> source(5 * 4);
  for (int i = 0; i < 20; ++i) source[i] = static_cast<Ipp8u>(i * i % 17 * 10);
  std::vector<Ipp8u> target(3 * 2, 0);
  ASSERT_EQ(ippiFilterBox_8u_C1R(source.data() + 6, 5, target.data(), 3, {3, 2}, {3, 3}, {1, 1}), ippStsNoErr);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      int sum = 0;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) sum += source[(y + i) * 5 + x + j];
      }
      EXPECT_EQ(target[y * 3 + x], (2 * sum + 9) / 18) << x << "," << y;
    }
  }
  // An anchor in the mask's corner moves the window: the mean of the 2 × 2 above and left.
  std::vector<Ipp16u> ramp = {0, 1, 2, 3, 4, 5};  // 3 × 2
  std::vector<Ipp16u> one(1);
  ASSERT_EQ(ippiFilterBox_16u_C1R(ramp.data() + 4, 6, one.data(), 2, {1, 1}, {2, 2}, {1, 1}), ippStsNoErr);
  EXPECT_EQ(one[0], 2);  // (0 + 1 + 3 + 4) / 4
  ASSERT_EQ(ippiFilterBox_16u_C1R(ramp.data() + 5, 6, one.data(), 2, {1, 1}, {2, 2}, {1, 1}), ippStsNoErr);
  EXPECT_EQ(one[0], 3);  // (1 + 2 + 4 + 5) / 4 = 3
}

TEST(IppiFilterBox, FourFloatsKeepTheFourthChannel) {
  std::vector<Ipp32f> source(3 * 4);
  for (int i = 0; i < 12; ++i) source[i] = static_cast<float>(i);
  std::vector<Ipp32f> target = {-1, -1, -1, 42};
  ASSERT_EQ(ippiFilterBox_32f_AC4R(source.data() + 4, 48, target.data(), 16, {1, 1}, {3, 1}, {1, 0}),
            ippStsNoErr);
  EXPECT_EQ(target, (std::vector<Ipp32f>{4, 5, 6, 42}));
}

TEST(IppiFilter, KernelTurnedAroundTheAnchorRoundedAndSaturated) {
  // One row 0, 10, 20, 30; a 3 × 1 kernel (1, 0, 0) at anchor 1 is a convolution, so the
  // destination takes the right neighbour.
  const std::vector<Ipp8u> row = {0, 10, 20, 30};
  const Ipp32s take_first[3] = {1, 0, 0};
  std::vector<Ipp8u> out(2);
  ASSERT_EQ(ippiFilter_8u_C1R(row.data() + 1, 4, out.data(), 2, {2, 1}, take_first, {3, 1}, {1, 0}, 1),
            ippStsNoErr);
  EXPECT_EQ(out, (std::vector<Ipp8u>{20, 30}));
  struct Case { Ipp32s kernel[3]; int divisor; std::vector<Ipp8u> expected; };
  for (const Case& c : {Case{{1, 1, 1}, 4, {8, 15}},            // 30 / 4 = 7.5 → 8; 60 / 4
                        Case{{1, 1, 1}, 3, {10, 20}},
                        Case{{-1, 0, 1}, 1, {0, 0}},            // negative saturates at 0
                        Case{{1, 0, -1}, 1, {20, 20}},
                        Case{{20, 20, 20}, 1, {255, 255}},      // saturates at the top
                        Case{{1, 1, 1}, -1, {0, 0}}}) {
    ASSERT_EQ(ippiFilter_8u_C1R(row.data() + 1, 4, out.data(), 2, {2, 1}, c.kernel, {3, 1}, {1, 0}, c.divisor),
              ippStsNoErr);
    EXPECT_EQ(out, c.expected) << c.kernel[0] << c.kernel[1] << c.kernel[2] << "/" << c.divisor;
  }
  std::vector<Ipp16u> wide = {65535, 65535, 65535, 1, 2, 3};
  std::vector<Ipp16u> pixel(3);
  const Ipp32s sum_column[2] = {1, 1};
  ASSERT_EQ(ippiFilter_16u_C3R(wide.data(), 6, pixel.data(), 6, {1, 1}, sum_column, {1, 2}, {0, 1}, 1),
            ippStsNoErr);
  EXPECT_EQ(pixel, (std::vector<Ipp16u>{65535, 65535, 65535}));
}

TEST(IppiFilters, RefuseBadArgumentsWithoutWriting) {
  std::vector<Ipp8u> source(16, 1);
  std::vector<Ipp8u> target(16, 7);
  const Ipp32s kernel[4] = {1, 1, 1, 1};
  struct Case { const Ipp32s* kernel; IppiSize size; IppiSize mask; IppiPoint anchor; int divisor; int step; IppStatus status; };
  for (const Case c : {Case{nullptr, {2, 2}, {2, 2}, {0, 0}, 1, 4, ippStsNullPtrErr},
                       Case{kernel, {0, 2}, {2, 2}, {0, 0}, 1, 4, ippStsSizeErr},
                       Case{kernel, {2, 2}, {0, 2}, {0, 0}, 1, 4, ippStsMaskSizeErr},
                       Case{kernel, {2, 2}, {2, 2}, {2, 0}, 1, 4, ippStsAnchorErr},
                       Case{kernel, {2, 2}, {2, 2}, {0, -1}, 1, 4, ippStsAnchorErr},
                       Case{kernel, {2, 2}, {2, 2}, {0, 0}, 0, 4, ippStsDivisorErr},
                       Case{kernel, {5, 2}, {2, 2}, {0, 0}, 1, 4, ippStsStepErr}}) {
    EXPECT_EQ(ippiFilter_8u_C1R(source.data() + 5, c.step, target.data(), c.step, c.size, c.kernel, c.mask,
                                c.anchor, c.divisor),
              c.status);
    if (c.kernel && c.status != ippStsDivisorErr) {
      EXPECT_EQ(ippiFilterBox_8u_C1R(source.data() + 5, c.step, target.data(), c.step, c.size, c.mask, c.anchor),
                c.status);
    }
  }
  EXPECT_EQ(target, std::vector<Ipp8u>(16, 7));
}

// 16 x the centre minus the eight neighbours, over 8: flat areas stay, a spot is lifted and
// its ring darkened, both saturating.
TEST(IppiFilterSharpen, SixteenEighthsOfTheCentreLessAnEighthOfEachNeighbour) {
  constexpr int kSide = 5;
  std::vector<Ipp8u> image(kSide * kSide, 100);
  image[2 * kSide + 2] = 140;
  std::vector<Ipp8u> out(3 * 3);
  ASSERT_EQ(ippiFilterSharpen_8u_C1R(image.data() + kSide + 1, kSide, out.data(), 3, {3, 3}), ippStsNoErr);
  EXPECT_EQ(out, (std::vector<Ipp8u>{95, 95, 95, 95, 180, 95, 95, 95, 95}));
  std::vector<Ipp8u> rgb(3 * 3 * 3, 250);
  rgb[4 * 3 + 1] = 0;
  std::vector<Ipp8u> one(3);
  ASSERT_EQ(ippiFilterSharpen_8u_C3R(rgb.data() + 4 * 3, 9, one.data(), 3, {1, 1}), ippStsNoErr);
  EXPECT_EQ(one, (std::vector<Ipp8u>{250, 0, 250}));
}

// ImageMagick's convolution with the same kernel, scaled by 1/8, agrees inside the picture.
TEST(IppiFilterSharpen, AgreesWithImageMagicksConvolution) {
  constexpr int kWidth = 48, kHeight = 32;
  std::mt19937 random(3);
  std::vector<Ipp8u> image(kWidth * kHeight);
  for (auto& v : image) v = static_cast<Ipp8u>(random());
  const auto dir = kelvo::test::MakeTempDir("sharpen");
  kelvo::test::WriteGreyPgm(dir / "in.pgm", image, kWidth, kHeight);
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/convert", {(dir / "in.pgm").string(), "-define", "convolve:scale=0.125", "-morphology", "Convolve",
                           "3x3: -1,-1,-1 -1,16,-1 -1,-1,-1", "-depth", "8", (dir / "out.pgm").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<uint8_t> theirs = kelvo::test::ReadGreyPgm(dir / "out.pgm", kWidth, kHeight);
  ASSERT_FALSE(theirs.empty());
  constexpr int kInner = kWidth - 2;
  std::vector<Ipp8u> ours(kInner * (kHeight - 2));
  ASSERT_EQ(ippiFilterSharpen_8u_C1R(image.data() + kWidth + 1, kWidth, ours.data(), kInner, {kInner, kHeight - 2}),
            ippStsNoErr);
  int worst = 0;
  for (int y = 0; y < kHeight - 2; ++y) {
    for (int x = 0; x < kInner; ++x) {
      const int their = theirs[(y + 1) * kWidth + x + 1];
      worst = std::max(worst, std::abs(their - ours[y * kInner + x]));
    }
  }
  EXPECT_LE(worst, 1);
}

}  // namespace
