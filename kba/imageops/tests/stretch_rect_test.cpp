// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a picture's size into a rectangle.
#include "kba/kim_stretch.h"

#include <gtest/gtest.h>

namespace {

TEST(StretchRect, FitsCentredNarrowingOrPlacingAtSize) {
  const struct {
    int width, height, always;
    RECT expected;
    int result;
  } cases[] = {
      {100, 50, 0, {0, 0, 99, 49}, 0},     // the rectangle's own size
      {200, 50, 0, {0, 12, 99, 36}, 1},    // wider: narrowed to 100 x 25, centred
      {50, 100, 0, {37, 0, 61, 49}, 1},    // taller: 25 x 50
      {20, 10, 0, {40, 20, 59, 29}, 0},    // smaller: centred at its size
      {20, 10, 1, {0, 0, 99, 49}, 1},      // smaller, always: enlarged to fit
      {0, 10, 1, {0, 0, 99, 49}, 0},       // no size
  };
  for (const auto& c : cases) {
    RECT rect{0, 0, 99, 49};
    EXPECT_EQ(KimCalcStretchRect(&rect, c.width, c.height, c.always), c.result) << c.width << "x" << c.height;
    EXPECT_EQ(rect.left, c.expected.left) << c.width << "x" << c.height;
    EXPECT_EQ(rect.top, c.expected.top) << c.width << "x" << c.height;
    EXPECT_EQ(rect.right, c.expected.right) << c.width << "x" << c.height;
    EXPECT_EQ(rect.bottom, c.expected.bottom) << c.width << "x" << c.height;
  }
  EXPECT_EQ(KimCalcStretchRect(nullptr, 10, 10, 1), 0);
}

}  // namespace
