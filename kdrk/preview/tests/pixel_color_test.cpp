// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picked from a pixel of the preview's picture, counted from the top row.
#include "kdrk/preview/pixel_color.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace kdrk {
namespace {

TEST(PixelColor, ReadsRowsFromTheTopAtBothDepths) {
  const HIMAGE narrow = KIMCreateImage(3, 2, 24);
  ASSERT_NE(narrow, 0u);
  // The last stored row is the top one.
  BYTE* top = KIMGetBits(narrow) + KIMGetScanBytes(narrow);
  top[3] = 0x30;  // blue, green, red of column 1
  top[4] = 0x20;
  top[5] = 0x10;
  EXPECT_EQ(PixelColor(narrow, 1, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(PixelColor(narrow, 1, 1), RGB(0, 0, 0)) << "the bottom row";

  const HIMAGE wide = KIMCreateImage(2, 2, 48);
  ASSERT_NE(wide, 0u);
  const uint16_t bgr[3] = {0x9ABC, 0x5678, 0x1234};
  std::memcpy(KIMGetBits(wide) + KIMGetScanBytes(wide) + 6, bgr, sizeof bgr);
  EXPECT_EQ(PixelColor(wide, 1, 0), RGB(0x12, 0x56, 0x9A));

  const struct {
    HIMAGE image;
    int x, y;
  } outside[] = {{narrow, 3, 0}, {narrow, 0, 2}, {narrow, -1, 0}, {narrow, 0, -1}, {0, 0, 0}};
  for (const auto& c : outside) EXPECT_EQ(PixelColor(c.image, c.x, c.y), 0u) << c.x << "," << c.y;
  const HIMAGE deep = KIMCreateImage(2, 2, 32);
  ASSERT_NE(deep, 0u);
  std::memset(KIMGetBits(deep), 0xFF, KIMGetScanBytes(deep) * 2);
  EXPECT_EQ(PixelColor(deep, 0, 0), 0u) << "another depth";
  KIMDeleteImage(narrow);
  KIMDeleteImage(wide);
  KIMDeleteImage(deep);
}

}  // namespace
}  // namespace kdrk
