// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_exposure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;

std::vector<BYTE> Bytes(HIMAGE image) { return {KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image)}; }

// A grey picture whose pixel (x, y) has level first + (x + width y) % span, and a 48-bit twin.
HIMAGE GreyLevels(int width, int height, int first, int span, int bits = 24) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int level = first + (x + width * y) % span;
      if (bits == 48) {
        auto* p = reinterpret_cast<uint16_t*>(Row(image, y)) + 3 * x;
        p[0] = p[1] = p[2] = static_cast<uint16_t>(level * 257);
      } else {
        std::memset(Row(image, y) + 3 * x, level, 3);
      }
    }
  }
  return image;
}

// The stretched histogram sends the darkest level to black and the brightest to white, on both
// paths, and keeps the order of the levels.
TEST(HistogramExposure, StretchesBetweenTheBlackAndWhitePoints) {
  for (const int bits : {24, 48}) {
    const KimImageRef picture(GreyLevels(100, 100, 40, 181, bits));
    ASSERT_EQ(KimAIPEnhanceExposure(picture.Get(), 1, 1, 100, 0, 1, nullptr, nullptr), 1) << bits;
    const int full = bits == 48 ? 65535 : 255;
    const auto level = [&](int x, int y) {
      return bits == 48 ? reinterpret_cast<uint16_t*>(Row(picture.Get(), y))[3 * x] : Row(picture.Get(), y)[3 * x];
    };
    EXPECT_EQ(level(0, 0), 0) << bits;     // level 40
    EXPECT_EQ(level(80, 1), full) << bits;  // level 40 + 180
    for (int x = 1; x < 100; ++x) EXPECT_GE(level(x, 0), level(x - 1, 0)) << bits << " " << x;
  }
}

// Mode 7 lifts level 64 to 0.75 x 64 + 0.25 x 255 ln 64 / ln 255; with darkFraction 0.5 the
// levels up to 128 stay.
TEST(HistogramExposure, LogarithmicLiftAndDarkLimit) {
  const KimImageRef picture(GreyLevels(64, 64, 0, 256));
  ASSERT_EQ(KimAIPEnhanceExposure(picture.Get(), 1, 1, 100, 0, 7, nullptr, nullptr), 1);
  EXPECT_EQ(Row(picture.Get(), 1)[3 * 0], static_cast<int>(0.75 * 64 + 0.25 * 255 * std::log(64) / std::log(255) + 0.5));

  const KimImageRef kept(GreyLevels(64, 64, 0, 256));
  ASSERT_EQ(KimAIPEnhanceExposure(kept.Get(), 1, 1, 100, 0.5, 7, nullptr, nullptr), 1);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(Row(kept.Get(), 0)[3 * x], x);
  EXPECT_EQ(Row(kept.Get(), 2)[0], 128);
  EXPECT_GT(Row(kept.Get(), 2)[3 * 10], 138);
}

// The channel curves leave black pixels out of their histograms: a picture with many black
// pixels added gives its other pixels the same result.
TEST(HistogramExposure, ChannelCurvesIgnoreBlackPixels) {
  const KimImageRef plain(imageops_test::SmoothPicture(40, 40));
  const KimImageRef padded(KIMCreateImage(40, 80, 24));
  std::memcpy(KIMGetBits(padded.Get()) + KIMSizeImage(plain.Get()), KIMGetBits(plain.Get()), KIMSizeImage(plain.Get()));
  ASSERT_EQ(KimAIPEnhanceExposureRGB(plain.Get(), 1, 1, 80, 0, 1, nullptr, nullptr), 1);
  ASSERT_EQ(KimAIPEnhanceExposureRGB(padded.Get(), 1, 1, 80, 0, 1, nullptr, nullptr), 1);
  const auto upper = Bytes(padded.Get());
  EXPECT_EQ(std::vector<BYTE>(upper.begin() + KIMSizeImage(plain.Get()), upper.end()), Bytes(plain.Get()));
  const KimImageRef original(imageops_test::SmoothPicture(40, 40));
  EXPECT_NE(Bytes(plain.Get()), Bytes(original.Get()));
}

int Stop(int, int, void*) { return -1; }

// Refusals, a flat picture (nothing to stretch) and a stop answer 0 and leave the picture.
TEST(HistogramExposure, AnswersZeroWhenItChangesNothing) {
  struct Case {
    const char* name;
    int bits, first, span, highlights, mode;
    KimProgressCallback progress;
  };
  for (const Case& c : {Case{"no tones", 24, 0, 256, 0, 1, nullptr}, Case{"8 bits", 8, 0, 256, 1, 1, nullptr},
                        Case{"flat", 24, 120, 1, 1, 1, nullptr}, Case{"stopped", 24, 0, 256, 1, 2, Stop},
                        Case{"stopped 48", 48, 0, 256, 1, 1, Stop}}) {
    const KimImageRef picture(c.bits == 8 ? KIMCreateImage(128, 128, 8) : GreyLevels(128, 128, c.first, c.span, c.bits));
    const auto before = Bytes(picture.Get());
    EXPECT_EQ(KimAIPEnhanceExposure(picture.Get(), c.highlights, 0, 100, 0, c.mode, c.progress, nullptr), 0) << c.name;
    EXPECT_EQ(Bytes(picture.Get()), before) << c.name;
  }
  const KimImageRef picture(GreyLevels(32, 32, 0, 256));
  EXPECT_EQ(KimAIPEnhanceExposureRGB(picture.Get(), 0, 0, 100, 0, 1, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPEnhanceExposureRGB(picture.Get(), 1, 1, 100, 0, 1, Stop, nullptr), 0);
}

}  // namespace
