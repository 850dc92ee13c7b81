// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/line_geometry.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(LineGeometry, IntersectionOfTwoLines) {
  struct Case { POINT a, b, c, d; int result; POINT out; };
  constexpr LONG kNone = 2147483647;
  for (const Case& k : {Case{{0, 0}, {4, 4}, {0, 4}, {4, 0}, 1, {2, 2}},      // crossing segments
                        Case{{0, 0}, {1, 1}, {0, 4}, {4, 0}, 0, {2, 2}},      // lines cross beyond AB
                        Case{{0, 0}, {3, 1}, {0, 1}, {3, 2}, 0, {kNone, kNone}},  // parallel
                        Case{{1, 1}, {1, 1}, {0, 4}, {4, 0}, 0, {kNone, kNone}},  // degenerate
                        Case{{5, 5}, {9, 1}, {0, 0}, {5, 5}, 1, {5, 5}},      // shared end point
                        Case{{0, 0}, {3, 0}, {1, -1}, {2, 1}, 1, {2, 0}}}) {  // 1.5 rounds up
    // Starting from -1, -1, a point no case expects, shows that GetIntersect fills out even when
    // it returns 0: with the crossing of the extended lines when that lies beyond AB, or with
    // kNone in both fields when the lines are parallel or A equals B.
    POINT out{-1, -1};
    EXPECT_EQ(GetIntersect(k.a, k.b, k.c, k.d, out), k.result) << k.a.x << "," << k.b.x;
    EXPECT_EQ(std::make_pair(out.x, out.y), std::make_pair(k.out.x, k.out.y)) << k.a.x << "," << k.b.x;
  }
}

}  // namespace
