// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/geometric_transforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "kba/imageops/tests/picture_files.h"
#include "kba/kim/image_object.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Row;
using imageops_test::Sample;

TEST(KimCropImage, PutsInOrderAndCutsTheRectangle) {
  const KimImageRef picture(RandomPicture(10, 8, 24, 1));
  RECT rect{7, 6, -3, 2};
  const KimImageRef crop(KIMCropImage(picture.Get(), rect, 1));
  ASSERT_TRUE(crop.Get());
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 2);
  EXPECT_EQ(rect.right, 7);
  EXPECT_EQ(rect.bottom, 6);
  EXPECT_EQ(KIMWidth(crop.Get()), 8);
  EXPECT_EQ(KIMHeight(crop.Get()), 5);
  EXPECT_EQ(Sample(crop.Get(), 3, 1, 2), Sample(picture.Get(), 3, 3, 2));
  RECT outside{20, 20, 30, 30};
  const KimImageRef corner(KIMCropImage(picture.Get(), outside, 0));
  ASSERT_TRUE(corner.Get());
  EXPECT_EQ(KIMWidth(corner.Get()), 1);
}

// Flips of every depth against a pixel-by-pixel reading; flag 3 is a half turn.
TEST(KimFlipImage, FlipsAtEveryDepth) {
  for (const int bits : {1, 4, 8, 16, 24, 32, 48}) {
    const KimImageRef original(RandomPicture(13, 5, bits, 2)), flipped(RandomPicture(13, 5, bits, 2));
    const auto pixel = [bits](HIMAGE image, int x, int y) {
      const BYTE* row = Row(image, y);
      if (bits < 8) return static_cast<int>((row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1));
      int value = 0;
      for (int b = 0; b < bits / 8; ++b) value = value * 7 + row[x * bits / 8 + b];
      return value;
    };
    ASSERT_EQ(KIMFlipImage(flipped.Get(), 3), 1);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 13; ++x) ASSERT_EQ(pixel(flipped.Get(), x, y), pixel(original.Get(), 12 - x, 4 - y)) << bits;
    }
    ASSERT_EQ(KIMFlipImage(flipped.Get(), 1), 1);
    for (int x = 0; x < 13; ++x) ASSERT_EQ(pixel(flipped.Get(), x, 0), pixel(original.Get(), x, 4)) << bits;
  }
  EXPECT_EQ(KIMFlipImage(0, 1), 0);
}

}  // namespace
