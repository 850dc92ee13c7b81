// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_blur.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "kba/imageops/filters/box_blur.h"
#include "kba/imageops/filters/gaussian_blur.h"
#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Compare;
using imageops_test::RandomPicture;
using imageops_test::Row;

int Blur(HIMAGE source, HIMAGE mask, HIMAGE destination, int kind, double first, double second, int option,
         KimProgressCallback progress = nullptr, void* user = nullptr) {
  return KimAIPxBlur(source, mask, destination, kind, first, second, option, 0.5, 0.5, progress, user);
}

// Kind 0: the true Gaussian with the option and no mask, else the box twice (the mask applies to
// whole radii only; pixels under 0 keep the source's values). Kind 1: one box of the truncated
// radius over the truncated channel bits.
TEST(KimAIPxBlur, KindsHandOverToTheirBlurs) {
  const KimImageRef picture(RandomPicture(30, 20, 24, 21)), mask(RandomPicture(30, 20, 8, 22));
  for (int y = 0; y < 20; ++y) Row(mask.Get(), y)[5] = 0;
  const KimImageRef ours(KIMCreateImage(30, 20, 24)), theirs(KIMCreateImage(30, 20, 24));

  ASSERT_EQ(Blur(picture.Get(), 0, ours.Get(), 0, 3, 0, 1), 1);
  ASSERT_EQ(KimGaussianBlur(picture.Get(), theirs.Get(), 3, nullptr, nullptr), 1);
  EXPECT_EQ(Compare(ours.Get(), theirs.Get(), 0).largest, 0);

  for (const double radius : {2.0, 2.5}) {
    ASSERT_EQ(Blur(picture.Get(), mask.Get(), ours.Get(), 0, radius, 0, 1), 1);
    ASSERT_EQ(AIPxBoxBlur(picture.Get(), mask.Get(), theirs.Get(), radius, 0, nullptr, nullptr), 1);
    ASSERT_EQ(AIPxBoxBlur(theirs.Get(), mask.Get(), theirs.Get(), radius, 0, nullptr, nullptr), 1);
    EXPECT_EQ(Compare(ours.Get(), theirs.Get(), 0).largest, 0) << radius;
  }
  ASSERT_EQ(Blur(picture.Get(), mask.Get(), ours.Get(), 0, 2, 0, 0), 1);
  for (int y = 0; y < 20; ++y) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Row(ours.Get(), y)[15 + c], Row(picture.Get(), y)[15 + c]) << y;
  }

  std::memset(KIMGetBits(ours.Get()), 7, KIMSizeImage(ours.Get()));
  std::memset(KIMGetBits(theirs.Get()), 7, KIMSizeImage(theirs.Get()));
  ASSERT_EQ(Blur(picture.Get(), 0, ours.Get(), 1, 1.9, 3.7, 0), 1);
  ASSERT_EQ(AIPxBoxBlur(picture.Get(), 0, theirs.Get(), 1, 3, nullptr, nullptr), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(ours.Get()), KIMGetBits(theirs.Get()), KIMSizeImage(ours.Get())), 0);
}

// Kind 0's two box passes report as two phases of one count.
TEST(KimAIPxBlur, BoxPassesReportAsTwoPhases) {
  const KimImageRef picture(RandomPicture(10, 8, 8, 23)), blurred(KIMCreateImage(10, 8, 8));
  std::vector<std::pair<int, int>> calls;
  const auto record = [](int done, int total, void* user) {
    static_cast<std::vector<std::pair<int, int>>*>(user)->emplace_back(done, total);
    return 0;
  };
  ASSERT_EQ(Blur(picture.Get(), 0, blurred.Get(), 0, 2, 0, 0, record, &calls), 1);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
}

// Null images and kinds the engine does not have answer 0 and write nothing.
TEST(KimAIPxBlur, RefusesOtherKinds) {
  const KimImageRef picture(RandomPicture(10, 8, 24, 24)), out(KIMCreateImage(10, 8, 24));
  std::memset(KIMGetBits(out.Get()), 7, KIMSizeImage(out.Get()));
  for (const int kind : {-1, 5}) EXPECT_EQ(Blur(picture.Get(), 0, out.Get(), kind, 3, 10, 0), 0) << kind;
  EXPECT_EQ(Blur(0, 0, out.Get(), 1, 3, 0, 0), 0);
  EXPECT_EQ(Blur(picture.Get(), 0, 0, 0, 3, 0, 1), 0);
  EXPECT_EQ(Row(out.Get(), 3)[4], 7);
}

}  // namespace
