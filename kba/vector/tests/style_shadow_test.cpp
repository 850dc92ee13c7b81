// SPDX-License-Identifier: GPL-3.0-or-later
// The shadow's transformation: integer and relative offsets, and the slant about the bounds'
// bottom left, which keeps that corner and scales the height by the slant's cosine.
#include "kba/vector/styles/style_shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct Shadow {
  uint32_t length = 40, flags = 1;
  uint32_t x = 0, y = 0;
  float slant = 0;
  uint32_t rest[5] = {};
};

template <typename T>
uint32_t Bits(T value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

void Map(const tagTRANSFORMMATRIX2D& m, double x, double y, double* ox, double* oy) {
  *ox = m.m11 * x + m.m21 * y + m.dx;
  *oy = m.m12 * x + m.m22 * y + m.dy;
}

TEST(StyleShadow, OffsetsAndSlant) {
  const RECT bounds{100, 50, 300, 150};
  Shadow relative;
  relative.flags = 1 | kShadowRelativeOffsets;
  relative.x = Bits(0.5f);
  relative.y = Bits(0.25f);
  tagTRANSFORMMATRIX2D m{1, 0, 0, 1, 0, 0};
  ASSERT_EQ(shadowPrepareMatrix(&relative, &bounds, &m), S_OK);
  EXPECT_DOUBLE_EQ(m.dx, 100);
  EXPECT_DOUBLE_EQ(m.dy, 25);

  Shadow plain;
  plain.x = static_cast<uint32_t>(-30);
  plain.y = 40;
  m = {2, 0, 0, 2, 5, 5};  // the steps come after what the matrix holds
  ASSERT_EQ(shadowPrepareMatrix(&plain, &bounds, &m), S_OK);
  double x, y;
  Map(m, 10, 10, &x, &y);
  EXPECT_DOUBLE_EQ(x, 25 - 30);
  EXPECT_DOUBLE_EQ(y, 25 + 40);

  Shadow slanted;
  slanted.slant = 0.5f;
  m = {1, 0, 0, 1, 0, 0};
  ASSERT_EQ(shadowPrepareMatrix(&slanted, &bounds, &m), S_OK);
  Map(m, 100, 150, &x, &y);  // the bottom left stays
  EXPECT_NEAR(x, 100, 1e-9);
  EXPECT_NEAR(y, 150, 1e-9);
  Map(m, 100, 50, &x, &y);  // the top comes down to the cosine of its height
  EXPECT_NEAR(y, 150 - 100 * std::cos(0.5), 1e-4);
  EXPECT_GT(std::abs(x - 100), 1);  // and leans

  const RECT flat{0, 10, 50, 10};
  m = {1, 0, 0, 1, 0, 0};
  ASSERT_EQ(shadowPrepareMatrix(&slanted, &flat, &m), S_OK);
  EXPECT_FALSE(std::isnan(m.m22));
  EXPECT_EQ(shadowPrepareMatrix(nullptr, &bounds, &m), E_INVALIDARG);
}

}  // namespace
