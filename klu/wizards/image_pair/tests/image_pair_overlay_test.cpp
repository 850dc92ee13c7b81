// SPDX-License-Identifier: GPL-3.0-or-later
// The overlay of two images: the canvas that holds both (a negative offset moves the first), the
// weights of each part, rows counted from the top, and a call for every tenth of each pass.
#include "klu/wizards/image_pair/image_pair_overlay.h"

#include <gtest/gtest.h>

#include "kba/kim_image_ref.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::Sample;

HIMAGE Flat(int w, int h, int level) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  std::fill(KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image), static_cast<BYTE>(level));
  return image;
}

TEST(ImagePairOverlay, EqualImagesAtNoOffsetMixByThePercentage) {
  const KimImageRef first(Flat(6, 4, 200)), second(Flat(6, 4, 100));
  // p 50: the first at a quarter (200 -> 100 -> 50) plus the second at half.
  const std::pair<int, int> cases[] = {{0, 200}, {100, 100}, {50, 50 + 50}, {30, 98 + 30}};
  for (const auto& [percent, level] : cases) {
    const KimImageRef mixed(BlendImagePair(first.Get(), second.Get(), 0, 0, percent, nullptr, nullptr));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(KIMWidth(mixed.Get()), 6);
    EXPECT_EQ(KIMHeight(mixed.Get()), 4);
    EXPECT_EQ(Sample(mixed.Get(), 2, 1, 1), level) << percent;
  }
}

TEST(ImagePairOverlay, TheCanvasHoldsBothImagesWhereverTheOffsetPutsThem) {
  const KimImageRef first(Flat(4, 3, 200)), second(Flat(3, 2, 100));
  struct Case {
    int offsetX, offsetY, width, height;
    int x, y, level;
  } const cases[] = {
      {2, 1, 5, 3, 0, 0, 100},    // the first alone, at half
      {2, 1, 5, 3, 4, 2, 50},     // the second alone, on black
      {2, 1, 5, 3, 3, 1, 100},    // both: 100 at half plus 100 at half
      {2, 1, 5, 3, 4, 0, 0},      // neither
      {-2, -1, 6, 4, 0, 0, 50},   // the second moved to the corner
      {-2, -1, 6, 4, 5, 3, 100},  // the first's far corner
      {-2, -1, 6, 4, 1, 2, 0},    // below the second, left of the first
      {0, -1, 4, 4, 0, 0, 50},    // a zero offset keeps both at 0 on that axis
  };
  for (const Case& c : cases) {
    const KimImageRef mixed(BlendImagePair(first.Get(), second.Get(), c.offsetX, c.offsetY, 50, nullptr, nullptr));
    ASSERT_TRUE(mixed);
    EXPECT_EQ(KIMWidth(mixed.Get()), c.width) << c.offsetX << ", " << c.offsetY;
    EXPECT_EQ(KIMHeight(mixed.Get()), c.height) << c.offsetX << ", " << c.offsetY;
    EXPECT_EQ(Sample(mixed.Get(), c.x, c.y, 2), c.level)
        << c.offsetX << ", " << c.offsetY << " at " << c.x << ", " << c.y;
  }
}

TEST(ImagePairOverlay, EachPassTellsOfEveryTenthOfItsRows) {
  const KimImageRef first(Flat(3, 20, 10)), second(Flat(3, 5, 10));
  int calls = 0;
  const KimImageRef mixed(BlendImagePair(
      first.Get(), second.Get(), 0, 0, 50,
      [](void* user, int code) {
        EXPECT_EQ(code, -1);
        ++*static_cast<int*>(user);
      },
      &calls));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(calls, 10 + 5) << "twenty rows reach every tenth; five rows reach every second tenth";
}

}  // namespace
