// SPDX-License-Identifier: GPL-3.0-or-later
// Where the halves of the before-and-after preview go: the same size in both layouts, a gap for
// the arrow between them, one half alone filling the room below the button row.
#include "klu/filters/double_preview.h"

#include <gtest/gtest.h>

namespace {

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(DoublePreview, HalvesShareTheRoomAndKeepOneSize) {
  const RECT client{0, 0, 806, 500};
  struct Case {
    int mode;
    BOOL arrow;
    RECT first, second;
  } const cases[] = {
      {0, FALSE, {0, 29, 400, 500}, {406, 29, 806, 500}},
      {0, TRUE, {0, 29, 390, 500}, {416, 29, 806, 500}},
      {1, FALSE, {0, 29, 806, 262}, {0, 267, 806, 500}},
      {3, TRUE, {0, 29, 806, 500}, {0, 29, 806, 500}},
      {7, FALSE, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    RECT first{}, second{}, arrow{};
    CDoublePreview2::Layout(c.mode, client, c.arrow, &first, &second, &arrow);
    EXPECT_TRUE(first == c.first) << first.left << "," << first.top << "," << first.right << "," << first.bottom;
    EXPECT_TRUE(second == c.second) << second.left << "," << second.top << "," << second.right << "," << second.bottom;
    EXPECT_EQ(second.right - second.left, first.right - first.left);
    EXPECT_EQ(second.bottom - second.top, first.bottom - first.top);
    if (c.arrow && c.mode == 0) {
      EXPECT_EQ(arrow.left, 393);
      EXPECT_EQ(arrow.right, 413);
    }
  }
}

}  // namespace
