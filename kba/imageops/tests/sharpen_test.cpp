// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_sharpen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using imageops_test::Row;

std::vector<BYTE> Bytes(HIMAGE image) { return {KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image)}; }

// Every sample of a new image of the depth set to `level` (16-bit samples to level x 257).
HIMAGE Flat(int width, int height, int bits, int level) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  if (bits == 8) KimInitAlphaPalette(image);
  for (int y = 0; y < height; ++y) {
    if (bits >= 16 && bits != 24) {
      auto* row = reinterpret_cast<uint16_t*>(Row(image, y));
      std::fill(row, row + width * bits / 16, static_cast<uint16_t>(level * 257));
    } else {
      std::memset(Row(image, y), level, static_cast<size_t>(width) * bits / 8);
    }
  }
  return image;
}

// Flat pictures stay flat at every depth, mode and amount (the weights sum to 1).
TEST(SharpenCorrection, FlatPicturesStay) {
  for (const int bits : {8, 16, 24, 48}) {
    for (const int mode : {0, 1}) {
      for (const double amount : {1.0, -1.0, 3.5}) {
        const KimImageRef picture(Flat(9, 7, bits, 140));
        const auto before = Bytes(picture.Get());
        EXPECT_EQ(KimAIPSharpen(picture.Get(), amount, mode, 0, nullptr, nullptr), 1) << bits << " " << mode;
        EXPECT_EQ(Bytes(picture.Get()), before) << bits << " " << mode << " " << amount;
      }
    }
  }
}

// Worked values: a vertical step 100 | 200 sharpened by 1 gives 84 and 216 beside it, also at
// the last column (which repeats itself); a white pixel in black blurred by 1 spreads to 120,
// 28 on its edge neighbours and 6 on its corners.
TEST(SharpenCorrection, WorkedValuesOfTheKernel) {
  for (const int stepColumn : {4, 7}) {
    const KimImageRef grey(Flat(8, 5, 8, 100));
    for (int y = 0; y < 5; ++y) std::memset(Row(grey.Get(), y) + stepColumn, 200, 8 - stepColumn);
    ASSERT_EQ(KimAIPSharpen(grey.Get(), 1, 1, -1, nullptr, nullptr), 1);
    EXPECT_EQ(Row(grey.Get(), 2)[stepColumn - 1], 84) << stepColumn;
    EXPECT_EQ(Row(grey.Get(), 2)[stepColumn], 216) << stepColumn;
    EXPECT_EQ(Row(grey.Get(), 2)[0], 100);
  }
  const KimImageRef dot(Flat(5, 5, 24, 0));
  std::memset(Row(dot.Get(), 2) + 6, 255, 3);
  ASSERT_EQ(KimAIPBlur(dot.Get(), 1, 1, -1, nullptr, nullptr), 1);
  const int expected[3][3] = {{6, 28, 6}, {28, 120, 28}, {6, 28, 6}};
  for (int y = 1; y <= 3; ++y) {
    for (int x = 1; x <= 3; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(Row(dot.Get(), y)[3 * x + c], expected[y - 1][x - 1]) << x << "," << y;
    }
  }
  EXPECT_EQ(Row(dot.Get(), 0)[0], 0);
}

// Channel mode at 8 and 24 bits against ImageMagick's 3 x 3 convolution with edge pixels
// repeated: within one level.
TEST(SharpenCorrection, ChannelsAgreeWithImageMagick) {
  const auto dir = kelvo::test::MakeTempDir("sharpen");
  for (const int bits : {8, 24}) {
    for (const double amount : {1.4, -0.8}) {
      const KimImageRef picture(imageops_test::RandomPicture(23, 17, bits, 11));
      imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
      const double c = -0.0249 * amount, e = -0.1079 * amount, m = 1 + 0.5312 * amount;
      const std::string kernel = "3x3: " + std::to_string(c) + "," + std::to_string(e) + "," + std::to_string(c) +
                                 " " + std::to_string(e) + "," + std::to_string(m) + "," + std::to_string(e) + " " +
                                 std::to_string(c) + "," + std::to_string(e) + "," + std::to_string(c);
      imageops_test::RunTool({"convert", (dir / "in.ppm").string(), "-virtual-pixel", "edge", "-morphology",
                              "Convolve", kernel, (dir / "out.ppm").string()});
      const KimImageRef reference(imageops_test::ReadPicture(dir / "out.ppm"));
      ASSERT_TRUE(reference);
      ASSERT_EQ(KimAIPSharpen(picture.Get(), amount, 1, -1, nullptr, nullptr), 1);
      EXPECT_LE(imageops_test::Compare(picture.Get(), reference.Get(), 0).largest, 1) << bits << " " << amount;
    }
  }
}

// The kernel's sum at every sample, rounded to nearest and clamped, with missing rows and
// columns repeating the border: the formula the correction is held to.
template <typename T>
std::vector<T> KernelOf(const std::vector<T>& samples, int width, int height, int step, double amount) {
  const double corner = -0.0249 * amount, edge = -0.1079 * amount, centre = 1 + 0.5312 * amount;
  const double maximum = sizeof(T) == 1 ? 255 : 65535;
  const auto at = [&](int x, int y, int c) {
    return static_cast<double>(samples[(static_cast<size_t>(std::clamp(y, 0, height - 1)) * width +
                                        std::clamp(x, 0, width - 1)) * step + c]);
  };
  std::vector<T> out(samples.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < step; ++c) {
        const double corners = at(x - 1, y - 1, c) + at(x + 1, y - 1, c) + at(x - 1, y + 1, c) + at(x + 1, y + 1, c);
        const double edges = at(x, y - 1, c) + at(x, y + 1, c) + at(x - 1, y, c) + at(x + 1, y, c);
        const double sum = corner * corners + edge * edges + centre * at(x, y, c);
        out[(static_cast<size_t>(y) * width + x) * step + c] = static_cast<T>(std::clamp(std::nearbyint(sum), 0.0, maximum));
      }
    }
  }
  return out;
}

// The samples of a picture without row padding, in memory row order.
template <typename T>
std::vector<T> SamplesOf(HIMAGE image, int step) {
  std::vector<T> samples;
  for (int y = 0; y < KIMHeight(image); ++y) {
    const auto* row = reinterpret_cast<const T*>(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image));
    samples.insert(samples.end(), row, row + static_cast<size_t>(KIMWidth(image)) * step);
  }
  return samples;
}

// Pictures taller than the rows the processors share at once, at each depth of the channel
// mode, sharpened and blurred: every sample as the kernel's formula gives it. A stop at the
// report of memory row 288 leaves that row and the ones after it as they were.
TEST(SharpenCorrection, EverySampleFollowsTheKernel) {
  struct Case {
    int bits, step;
    double amount;
    int stopAt;  // the report answered negative, or -1
  };
  for (const Case& c : {Case{8, 1, 1.4, -1}, Case{24, 3, -3.0, -1}, Case{24, 3, 2.2, 288}, Case{48, 3, 1.7, -1},
                        Case{48, 3, -0.6, 288}, Case{16, 1, -2.5, -1}}) {
    const int width = 41, height = 601;
    const KimImageRef picture(KIMCreateImage(width, height, c.bits));
    if (c.bits == 8) KimInitAlphaPalette(picture.Get());
    std::mt19937 random(5);
    for (DWORD i = 0; i < KIMSizeImage(picture.Get()); ++i) KIMGetBits(picture.Get())[i] = static_cast<BYTE>(random());
    const auto check = [&](auto sample) {
      using T = decltype(sample);
      const std::vector<T> before = SamplesOf<T>(picture.Get(), c.step);
      struct Stop {
        int at;
      } stop{c.stopAt};
      const auto answer = [](int done, int, void* data) { return done == static_cast<Stop*>(data)->at ? -1 : 0; };
      ASSERT_EQ(KimAIPSharpen(picture.Get(), c.amount, 1, -1, answer, &stop), 1);
      std::vector<T> expected = KernelOf(before, width, height, c.step, c.amount);
      if (c.stopAt >= 0) {
        const size_t kept = static_cast<size_t>(c.stopAt) * width * c.step;
        std::copy(before.begin() + kept, before.end(), expected.begin() + kept);
      }
      EXPECT_EQ(SamplesOf<T>(picture.Get(), c.step), expected) << c.bits << " " << c.amount;
    };
    if (c.bits == 16 || c.bits == 48) check(uint16_t{});
    else check(BYTE{});
  }
}

// Luminance mode keeps each pixel's channel ratios (hue), leaves pixels at or below the dark
// limit alone (luminance 10 under the default 15.36, but not under threshold 0) and at 48 bits
// threshold 1 leaves everything.
TEST(SharpenCorrection, LuminanceModeKeepsHueAndDarkPixels) {
  struct Case {
    int bits;
    double threshold;
    bool changed;
  };
  for (const Case& c : {Case{24, -1, false}, Case{24, 1, false}, Case{24, 0, true}, Case{48, -1, false},
                        Case{48, 1, false}, Case{48, 0, true}}) {
    // Luminance 10 all round one pixel of 120 at (2, 2).
    const KimImageRef picture(Flat(6, 6, c.bits, 10));
    if (c.bits == 24) {
      std::memset(Row(picture.Get(), 2) + 6, 120, 3);
    } else {
      std::fill_n(reinterpret_cast<uint16_t*>(Row(picture.Get(), 2)) + 6, 3, static_cast<uint16_t>(120 * 257));
    }
    const auto before = Bytes(picture.Get());
    ASSERT_EQ(KimAIPSharpen(picture.Get(), 1, 0, c.threshold, nullptr, nullptr), 1);
    const bool neighbourChanged = c.bits == 24 ? Row(picture.Get(), 2)[3] != 10
                                               : reinterpret_cast<uint16_t*>(Row(picture.Get(), 2))[3] != 10 * 257;
    EXPECT_EQ(neighbourChanged, c.changed) << c.bits << " " << c.threshold;
    EXPECT_EQ(Bytes(picture.Get()) == before, c.bits == 48 && c.threshold == 1) << c.bits << " " << c.threshold;
  }
  const KimImageRef colour(imageops_test::SmoothPicture(20, 20));
  ASSERT_EQ(KimAIPSharpen(colour.Get(), 2, 0, 0, nullptr, nullptr), 1);
  const KimImageRef original(imageops_test::SmoothPicture(20, 20));
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      const BYTE* before = Row(original.Get(), y) + 3 * x;
      const BYTE* after = Row(colour.Get(), y) + 3 * x;
      if (std::max({after[0], after[1], after[2]}) == 255 || before[0] < 20) continue;
      EXPECT_NEAR(static_cast<double>(after[2]) / after[0], static_cast<double>(before[2]) / before[0],
                  0.02 * before[2] / before[0] + 1.0 / before[0])
          << x << "," << y;
    }
  }
}

// Refusals leave the picture and answer 0; a stop before the first row answers 1 with nothing
// changed; progress comes every 32 rows.
TEST(SharpenCorrection, RefusalsStopsAndProgress) {
  imageops_test::ProgressLog stop{{}, -1};
  struct Case {
    const char* name;
    int width, height, bits;
    double amount;
  };
  for (const Case& c : {Case{"amount 0", 8, 8, 24, 0}, Case{"not a number", 8, 8, 24, std::nan("")},
                        Case{"2 x 100", 2, 100, 24, 1}, Case{"100 x 2 at 48", 100, 2, 48, 1},
                        Case{"32 bits", 8, 8, 32, 1}, Case{"4 bits", 8, 8, 4, 1}}) {
    const KimImageRef picture(KIMCreateImage(c.width, c.height, c.bits));
    std::memset(KIMGetBits(picture.Get()), 0x5a, KIMSizeImage(picture.Get()));
    const auto before = Bytes(picture.Get());
    EXPECT_EQ(KimAIPSharpen(picture.Get(), c.amount, 1, -1, nullptr, nullptr), 0) << c.name;
    EXPECT_EQ(Bytes(picture.Get()), before) << c.name;
  }
  EXPECT_EQ(KimAIPSharpen(0, 1, 1, -1, nullptr, nullptr), 0);
  const KimImageRef palette(imageops_test::RandomPicture(8, 8, 8, 2));
  KimColorTable(KIMGetBitmapInfoHeader(palette.Get()))[7].rgbRed = 1;
  EXPECT_EQ(KimAIPSharpen(palette.Get(), 1, 1, -1, nullptr, nullptr), 0);

  for (const int bits : {8, 24, 48}) {
    for (const int mode : {0, 1}) {
      const KimImageRef picture(imageops_test::RandomPicture(10, 70, bits == 48 ? 24 : bits, 9));
      const KimImageRef deep(bits == 48 ? KIMCreateImage(10, 70, 48) : 0);
      const HIMAGE target = deep ? deep.Get() : picture.Get();
      const auto before = Bytes(target);
      EXPECT_EQ(KimAIPSharpen(target, 1, mode, 0, imageops_test::RecordProgress, &stop), 1) << bits;
      EXPECT_EQ(Bytes(target), before) << bits;
      imageops_test::ProgressLog reports;
      EXPECT_EQ(KimAIPSharpen(target, 1, mode, 0, imageops_test::RecordProgress, &reports), 1);
      EXPECT_EQ(reports.calls, (std::vector<std::array<int, 2>>{{0, 70}, {32, 70}, {64, 70}})) << bits;
    }
  }
}

// The automatic amount follows the reduction: 0.5 sharpens by 0.5, 0.25 by 8 / 7, 0.05 by 2;
// factors outside 0..1 answer 0.
TEST(SharpenCorrection, AutoAmountFollowsTheReduction) {
  for (const auto& [factor, amount] : {std::array<double, 2>{0.5, 0.5}, std::array<double, 2>{0.25, 8.0 / 7},
                                       std::array<double, 2>{0.05, 2}}) {
    const KimImageRef automatic(imageops_test::RandomPicture(12, 12, 24, 21));
    const KimImageRef direct(imageops_test::RandomPicture(12, 12, 24, 21));
    ASSERT_EQ(KimAIPSharpenAuto(automatic.Get(), factor, 1, -1, nullptr, nullptr), 1);
    ASSERT_EQ(KimAIPSharpen(direct.Get(), amount, 1, -1, nullptr, nullptr), 1);
    EXPECT_EQ(Bytes(automatic.Get()), Bytes(direct.Get())) << factor;
  }
  const KimImageRef picture(imageops_test::RandomPicture(12, 12, 24, 21));
  for (const double factor : {1.0, 0.0, -0.5, 2.0, std::nan("")}) {
    EXPECT_EQ(KimAIPSharpenAuto(picture.Get(), factor, 1, -1, nullptr, nullptr), 0) << factor;
  }
}

}  // namespace
