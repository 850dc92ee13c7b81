// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_vignetting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;

// Sample c of pixel (x, y) counted in memory rows, bytes or words by depth.
int At(HIMAGE image, int x, int y, int c) {
  const BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
  return KIMbpp(image) == 48 ? reinterpret_cast<const uint16_t*>(row)[3 * x + c] : row[3 * x + c];
}

void Fill(HIMAGE image, int value) {
  for (int y = 0; y < KIMHeight(image); ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
    for (int i = 0; i < 3 * KIMWidth(image); ++i) {
      if (KIMbpp(image) == 48) reinterpret_cast<uint16_t*>(row)[i] = static_cast<uint16_t>(value * 257);
      else row[i] = static_cast<BYTE>(value);
    }
  }
}

bool Same(HIMAGE a, HIMAGE b) { return std::memcmp(KIMGetBits(a), KIMGetBits(b), KIMSizeImage(a)) == 0; }

// Weight 1 keeps a, 0 copies b, a quarter mixes with rounding; weights that would leave the
// sample range clamp instead of wrapping; mismatched images are left alone.
TEST(KimMixImages, BlendsByWeight) {
  for (const int bits : {24, 48}) {
    const KimImageRef a(RandomPicture(16, 5, bits, 1)), b(RandomPicture(16, 5, bits, 2)), keep(RandomPicture(16, 5, bits, 1));
    KimMixImages(a.Get(), b.Get(), 1);
    EXPECT_TRUE(Same(a.Get(), keep.Get()));
    KimMixImages(a.Get(), b.Get(), 0.25);
    EXPECT_EQ(At(a.Get(), 3, 2, 1), std::nearbyint(0.25 * At(keep.Get(), 3, 2, 1) + 0.75 * At(b.Get(), 3, 2, 1)));
    KimMixImages(a.Get(), b.Get(), 0);
    EXPECT_TRUE(Same(a.Get(), b.Get()));
  }
  const KimImageRef bright(KIMCreateImage(4, 4, 24)), dark(KIMCreateImage(4, 4, 24));
  Fill(bright.Get(), 200);
  Fill(dark.Get(), 20);
  KimMixImages(bright.Get(), dark.Get(), 2);
  EXPECT_EQ(At(bright.Get(), 1, 1, 0), 255);
  KimMixImages(dark.Get(), bright.Get(), 3);
  EXPECT_EQ(At(dark.Get(), 1, 1, 0), 0);
  const KimImageRef other(KIMCreateImage(5, 4, 24));
  Fill(other.Get(), 9);
  KimMixImages(other.Get(), dark.Get(), 0);
  EXPECT_EQ(At(other.Get(), 1, 1, 0), 9);
}

// With the clear radius at 100 on a square the inscribed circle keeps its values and the corner
// is doubled (limited) at strength 100 or nearly black at -100; small sides and strength 0 are
// left as they were; refusals answer 0; a stop answers 0.
TEST(KimAIPAntiVignettingCos4, RadialGain) {
  for (const int bits : {24, 48}) {
    const int top = bits == 24 ? 255 : 65535;
    const KimImageRef picture(KIMCreateImage(101, 101, bits));
    Fill(picture.Get(), 100);
    ASSERT_EQ(KimAIPAntiVignettingCos4(picture.Get(), 100, 100, nullptr, nullptr), 1);
    const int grey = bits == 24 ? 100 : 25700;
    for (const auto& [x, y] : {std::pair{50, 50}, {0, 50}, {50, 0}, {100, 50}, {15, 15}}) {
      EXPECT_EQ(At(picture.Get(), x, y, 0), grey) << bits << " " << x << "," << y;
    }
    EXPECT_NEAR(At(picture.Get(), 0, 0, 1), std::min(2 * grey, top), 2) << bits;
    // The mirror repeats the centre column and row of odd sizes, so the far corner takes the
    // gain one pixel in.
    EXPECT_GT(At(picture.Get(), 100, 100, 2), 1.8 * grey) << bits;
    Fill(picture.Get(), 100);
    ASSERT_EQ(KimAIPAntiVignettingCos4(picture.Get(), -100, 100, nullptr, nullptr), 1);
    EXPECT_LE(At(picture.Get(), 0, 0, 0), 2) << bits;
  }
  const KimImageRef tall(KIMCreateImage(23, 500, 24)), thin(KIMCreateImage(2, 50, 24)), copy(KIMCreateImage(2, 50, 24));
  Fill(tall.Get(), 100);
  EXPECT_EQ(KimAIPAntiVignettingCos4(tall.Get(), 50, 0, nullptr, nullptr), 1);
  EXPECT_GT(At(tall.Get(), 0, 0, 0), 100);
  Fill(thin.Get(), 100);
  Fill(copy.Get(), 100);
  EXPECT_EQ(KimAIPAntiVignettingCos4(thin.Get(), 50, 0, nullptr, nullptr), 1);
  EXPECT_EQ(KimAIPAntiVignettingCos4(thin.Get(), 0, 0, nullptr, nullptr), 1);
  EXPECT_TRUE(Same(thin.Get(), copy.Get()));
  const KimImageRef wrong(KIMCreateImage(30, 30, 32));
  EXPECT_EQ(KimAIPAntiVignettingCos4(wrong.Get(), 50, 0, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPAntiVignettingCos4(tall.Get(), 50, -1, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPAntiVignettingCos4(0, 50, 0, nullptr, nullptr), 0);
  Fill(tall.Get(), 100);
  EXPECT_EQ(KimAIPAntiVignettingCos4(tall.Get(), 50, 0, [](int, int, void*) { return -1; }, nullptr), 0);
  EXPECT_EQ(At(tall.Get(), 0, 0, 0), 100);
}

// A picture darkened towards its corners is flattened by a positive strength, and a negative one
// moves it away from what strength 100 gives by as much; strength 0 leaves it as it was; small pictures are refused.
TEST(KimAIPAntiVignetting, FlattensMeasuredFalloff) {
  for (const int bits : {24, 48}) {
    const auto vignetted = [bits] {
      const HIMAGE image = KIMCreateImage(160, 120, bits);
      Fill(image, 180);
      KimAIPAntiVignettingCos4(image, -40, 20, nullptr, nullptr);
      return image;
    };
    const auto ratio = [](HIMAGE image) { return static_cast<double>(At(image, 2, 2, 1)) / At(image, 80, 60, 1); };
    const KimImageRef picture(vignetted()), same(vignetted());
    ASSERT_EQ(KimAIPAntiVignetting(picture.Get(), 0, nullptr, nullptr), 1);
    EXPECT_TRUE(Same(picture.Get(), same.Get())) << bits;
    const double before = ratio(picture.Get());
    ASSERT_EQ(KimAIPAntiVignetting(picture.Get(), 100, nullptr, nullptr), 1);
    EXPECT_GT(ratio(picture.Get()), before + 0.1) << bits;
    const KimImageRef darker(vignetted());
    ASSERT_EQ(KimAIPAntiVignetting(darker.Get(), -100, nullptr, nullptr), 1);
    const int top = bits == 24 ? 255 : 65535;
    for (const auto& [x, y] : {std::pair{2, 2}, {80, 60}, {150, 10}, {40, 100}}) {
      const int expected = std::clamp(2 * At(same.Get(), x, y, 0) - At(picture.Get(), x, y, 0), 0, top);
      EXPECT_NEAR(At(darker.Get(), x, y, 0), expected, 1) << bits << " " << x << "," << y;
    }
  }
  const KimImageRef narrow(KIMCreateImage(23, 500, 24));
  EXPECT_EQ(KimAIPAntiVignetting(narrow.Get(), 50, nullptr, nullptr), 0);
  EXPECT_EQ(KimAIPAntiVignetting(0, 50, nullptr, nullptr), 0);
}

}  // namespace
