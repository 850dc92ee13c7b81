// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in arrow heads against their table: points, closure, kinds, insets, the rotated
// bars and the circles' control points.
#include "kba/vector/geometry/arrow_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ArrowShapes, EveryShapeAsItsTableGivesIt) {
  int index = -1;
  EXPECT_EQ(CreateDefaultArrows(&index, nullptr), nullptr);
  EXPECT_EQ(index, 14);
  const struct {
    int index, points, lines, inset;
    bool closed, curves;
  } rows[] = {{0, 7, 1, 2, true, false},  {1, 4, 1, 2, true, false},  {2, 5, 1, 2, true, false},
              {3, 3, 1, 0, false, false}, {4, 7, 1, 0, true, false},  {5, 4, 1, 0, true, false},
              {6, 5, 1, 0, true, false},  {7, 3, 1, 0, false, false}, {8, 5, 1, 0, true, false},
              {9, 5, 1, 0, true, false},  {10, 5, 1, 0, true, false}, {11, 13, 1, 0, true, false},
              {12, 13, 1, 0, true, true}, {13, 13, 2, 2, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.index);
    int i = row.index, inset = -1;
    tagFMEGAPPLINE_RT* shape = CreateDefaultArrows(&i, &inset);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(inset, row.inset);
    ASSERT_EQ(shape->count, row.lines);
    for (int32_t l = 0; l < shape->count; ++l) {
      const tagFMEGAPLINE_RT& line = shape->lines[l];
      ASSERT_EQ(line.count, row.points);
      EXPECT_EQ(line.flags != 0, row.closed);
      for (int32_t k = 0; k + 1 < line.count; ++k) EXPECT_EQ(line.kinds[k], row.curves ? 2 + k % 3 : 1);
      EXPECT_EQ(line.kinds[line.count - 1], 100);
    }
    Delete(shape);
  }
  int bar = 9;
  tagFMEGAPPLINE_RT* rotated = CreateDefaultArrows(&bar, nullptr);
  // (-0.5, -4) turned by 45 degrees: (x cos + y sin, y cos - x sin).
  const double r = std::sqrt(0.5);
  EXPECT_NEAR(rotated->lines[0].points[0].x, (-0.5 - 4) * r, 1e-6);
  EXPECT_NEAR(rotated->lines[0].points[0].y, (-4 + 0.5) * r, 1e-6);
  Delete(rotated);
  int ring = 13;
  tagFMEGAPPLINE_RT* circles = CreateDefaultArrows(&ring, nullptr);
  EXPECT_FLOAT_EQ(circles->lines[0].points[0].y, -1.5f);
  EXPECT_FLOAT_EQ(circles->lines[0].points[1].x, 0.7853982f);
  EXPECT_FLOAT_EQ(circles->lines[1].points[1].x, 1.5707964f);
  EXPECT_FLOAT_EQ(circles->lines[1].points[2].x, 3.0f);
  EXPECT_FLOAT_EQ(circles->lines[1].points[2].y, -1.5707964f);
  Delete(circles);
}

}  // namespace
