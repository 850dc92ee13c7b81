// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/convolutions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "kba/imageops/make_grey.h"
#include "kba/imageops/tests/picture_files.h"
#include "kba/kim/image_object.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Row;
using imageops_test::Sample;

int Stop(int, int, void*) { return -1; }

TEST(KimConvolve3x3, KernelsBiasesAndBorders) {
  const KimImageRef picture(RandomPicture(9, 7, 24, 1)), result(KIMCreateImage(9, 7, 24));
  const int identity[3][3] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  for (const int mode : {0, 1, 2}) {
    KimConvolve3x3(picture.Get(), result.Get(), RECT{0, 0, 8, 6}, identity, 0, 0, 0, 1, mode, nullptr, nullptr);
    EXPECT_EQ(imageops_test::Compare(result.Get(), picture.Get(), 0).largest, 0) << mode;
  }
  // The first kernel row lies over the row above; biases go by channel.
  const int above[3][3] = {{0, 2, 0}, {0, 0, 0}, {0, 0, 0}};
  KimConvolve3x3(picture.Get(), result.Get(), RECT{1, 1, 7, 5}, above, 10, 0, -10, 2, 1, nullptr, nullptr);
  EXPECT_EQ(Sample(result.Get(), 4, 3, 0), std::min(Sample(picture.Get(), 4, 2, 0) + 10, 255));
  EXPECT_EQ(Sample(result.Get(), 4, 3, 2), std::max(Sample(picture.Get(), 4, 2, 2) - 10, 0));
  // Black borders: the top row's neighbours above count 0.
  KimConvolve3x3(picture.Get(), result.Get(), RECT{0, 0, 8, 6}, above, 0, 0, 0, 1, 2, nullptr, nullptr);
  EXPECT_EQ(Sample(result.Get(), 3, 0, 1), 0);
  // Wrap round: the top row sees the bottom row.
  KimConvolve3x3(picture.Get(), result.Get(), RECT{0, 0, 8, 6}, above, 0, 0, 0, 2, 0, nullptr, nullptr);
  EXPECT_EQ(Sample(result.Get(), 3, 0, 1), Sample(picture.Get(), 3, 6, 1));

  const KimImageRef deep(KIMCreateImage(9, 7, 48)), untouched(KIMCreateImage(9, 7, 48));
  std::memset(KIMGetBits(untouched.Get()), 3, KIMSizeImage(untouched.Get()));
  KimConvolve3x3(deep.Get(), untouched.Get(), RECT{0, 0, 8, 6}, identity, 0, 0, 0, 1, 1, nullptr, nullptr);
  EXPECT_EQ(KIMGetBits(untouched.Get())[5], 3);
  const KimImageRef stopped(KIMCreateImage(9, 7, 24));
  std::memset(KIMGetBits(stopped.Get()), 3, KIMSizeImage(stopped.Get()));
  KimConvolve3x3(picture.Get(), stopped.Get(), RECT{0, 0, 8, 6}, identity, 0, 0, 0, 1, 1, Stop, nullptr);
  EXPECT_EQ(KIMGetBits(stopped.Get())[5], 3);
}

TEST(KimAIPMakeGrey24, UsesTheLuminance) {
  const KimImageRef picture(KIMCreateImage(2, 1, 24));
  const BYTE pixels[] = {0, 0, 255, 10, 200, 30};  // red; B 10, G 200, R 30
  std::memcpy(Row(picture.Get(), 0), pixels, sizeof pixels);
  ASSERT_EQ(KimAIPMakeGrey24(picture.Get()), 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(Sample(picture.Get(), 0, 0, c), 76);
    EXPECT_EQ(Sample(picture.Get(), 1, 0, c), 128);  // 8.97 + 117.4 + 1.14 + 0.5
  }
  const KimImageRef grey(KIMCreateImage(2, 1, 8));
  EXPECT_EQ(KimAIPMakeGrey24(grey.Get()), 0);
  EXPECT_EQ(KimAIPMakeGrey24(0), 0);
}

}  // namespace
