// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kba/imageops/adjust/clarity.h"
#include "kba/kim/image_object.h"
#include "kba/kim_local_contrast.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Row;

std::vector<BYTE> Bytes(HIMAGE image) { return {KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image)}; }

// Strength 0 only passes the picture through luma, hue and saturation and back: greys exactly,
// colours within a level; a flat picture at full strength comes back the same way (its luma
// equals its mean everywhere).
TEST(Clarity, StrengthZeroAndFlatPicturesPassThrough) {
  const KimImageRef picture(imageops_test::RandomPicture(40, 30, 24, 5));
  const KimImageRef result(KIMCreateImage(40, 30, 24));
  ASSERT_EQ(KimClarify(picture.Get(), result.Get(), 0, nullptr, nullptr), 1);
  EXPECT_LE(imageops_test::Compare(picture.Get(), result.Get(), 0).largest, 1);

  const KimImageRef grey(KIMCreateImage(16, 16, 24));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) std::memset(Row(grey.Get(), y) + 3 * x, 16 * y + x, 3);
  }
  const auto greyBefore = Bytes(grey.Get());
  ASSERT_EQ(KimClarify(grey.Get(), grey.Get(), 0, nullptr, nullptr), 1);
  EXPECT_EQ(Bytes(grey.Get()), greyBefore);

  const KimImageRef flat(KIMCreateImage(50, 40, 24));
  const KimImageRef passed(KIMCreateImage(50, 40, 24));
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 50; ++x) {
      BYTE* p = Row(flat.Get(), y) + 3 * x;
      p[0] = 40, p[1] = 160, p[2] = 220;
    }
  }
  ASSERT_EQ(KimClarify(flat.Get(), passed.Get(), 0, nullptr, nullptr), 1);
  ASSERT_EQ(KimClarify(flat.Get(), flat.Get(), 1, nullptr, nullptr), 1);
  EXPECT_EQ(Bytes(flat.Get()), Bytes(passed.Get()));
}

// A step from grey 80 to grey 170: next to it the dark side darkens and the bright side
// brightens along the S-curve, by |luma - mean of the 61 x 61 box| / 65535, which the test
// computes itself; the 48-bit twin agrees.
TEST(Clarity, RaisesContrastAcrossAnEdgeByTheCurve) {
  const int width = 80, height = 20;
  const auto level = [](int x) { return x < 40 ? 80 : 170; };
  const KimImageRef picture(KIMCreateImage(width, height, 24));
  const KimImageRef deep(KIMCreateImage(width, height, 48));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::memset(Row(picture.Get(), y) + 3 * x, level(x), 3);
      std::fill_n(reinterpret_cast<uint16_t*>(Row(deep.Get(), y)) + 3 * x, 3, static_cast<uint16_t>(level(x) * 257));
    }
  }
  ASSERT_EQ(KimClarify(picture.Get(), picture.Get(), 1, nullptr, nullptr), 1);
  ASSERT_EQ(KimClarify(deep.Get(), deep.Get(), 1, nullptr, nullptr), 1);
  for (const int x : {20, 38, 39, 40, 41, 60}) {
    double mean = 0;
    for (int dx = -30; dx <= 30; ++dx) mean += level(std::clamp(x + dx, 0, width - 1)) * 257;
    mean = std::trunc(mean / 61);
    const double l = level(x) * 257;
    const double o = std::abs(l - mean) / 65535;
    const int i = static_cast<int>(l) >> 8;
    const double s = 1 + (255 * (1 - std::cos(3.14159265358979323846 * i / 255)) / 2 / i - 1);
    const double moved = std::trunc(std::trunc(l * s) * o + (1 - o) * l);
    EXPECT_NEAR(Row(picture.Get(), 10)[3 * x], moved / 257, 0.51) << x;
    EXPECT_NEAR(reinterpret_cast<const uint16_t*>(Row(deep.Get(), 10))[3 * x], moved, 1) << x;
  }
  EXPECT_LT(Row(picture.Get(), 10)[3 * 39], 80);
  EXPECT_GT(Row(picture.Get(), 10)[3 * 40], 170);
}

// A saturated red asked for a luma above what red can carry keeps red at 1 and gives up
// saturation; every hue sextant gives back its colour's luma.
TEST(Clarity, LumaHueSatColoursKeepTheirLuma) {
  float rgb[3];
  AIPLumaHueSatToRGB(0, 1, 0.6f, rgb);
  EXPECT_EQ(rgb[0], 1.0f);
  EXPECT_NEAR(rgb[1], rgb[2], 1e-6);
  EXPECT_NEAR(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2], 0.6, 1e-5);
  for (int sextant = 0; sextant < 12; ++sextant) {
    const float h = sextant / 12.0f + 0.01f;
    AIPLumaHueSatToRGB(h, 0.5f, 0.3f, rgb);
    EXPECT_NEAR(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2], 0.3, 1e-5) << h;
    const float top = std::max({rgb[0], rgb[1], rgb[2]}), bottom = std::min({rgb[0], rgb[1], rgb[2]});
    EXPECT_NEAR((top - bottom) / top, 0.5, 1e-5) << h;
  }
  AIPLumaHueSatToRGB(0.3f, 0, 0.25f, rgb);
  EXPECT_EQ(rgb[0], 0.25f);
  EXPECT_EQ(rgb[2], 0.25f);
}

// Missing, mismatched or refused images answer 0 with the destination unchanged.
TEST(Clarity, RefusesMismatches) {
  const KimImageRef source(imageops_test::RandomPicture(8, 8, 24, 1));
  struct Case {
    const char* name;
    int width, height, bits;
  };
  for (const Case& c : {Case{"48-bit destination", 8, 8, 48}, Case{"other size", 8, 9, 24},
                        Case{"32 bits", 8, 8, 32}}) {
    const KimImageRef destination(KIMCreateImage(c.width, c.height, c.bits));
    std::memset(KIMGetBits(destination.Get()), 7, KIMSizeImage(destination.Get()));
    const HIMAGE from = c.bits == 32 ? destination.Get() : source.Get();
    EXPECT_EQ(KimClarify(from, destination.Get(), 1, nullptr, nullptr), 0) << c.name;
    EXPECT_EQ(Bytes(destination.Get()), std::vector<BYTE>(KIMSizeImage(destination.Get()), 7)) << c.name;
  }
  EXPECT_EQ(KimClarify(0, source.Get(), 1, nullptr, nullptr), 0);
  EXPECT_EQ(KimClarify(source.Get(), 0, 1, nullptr, nullptr), 0);
  EXPECT_EQ(KimClarify(source.Get(), source.Get(), std::nan(""), nullptr, nullptr), 0);
}

}  // namespace
