// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "kba/strings.h"

TEST(PowInt, RaisesToWholePowers) {
  struct Case {
    double x;
    int n;
    double expected;
  };
  // INT_MIN has no positive counterpart in int, so a plain negation of n would overflow. The odd
  // INT_MAX keeps the sign of -1, and 0 to the power 0 counts as 1.
  const Case cases[] = {{2, 10, 1024},     {2, -2, 0.25},  {-3, 3, -27},      {-3, 4, 81},       {1.5, 2, 2.25},
                        {7, 0, 1},         {0, 0, 1},      {10, 1, 10},       {10, -1, 0.1},     {0, 3, 0},
                        {2, INT_MIN, 0},   {1, INT_MIN, 1}, {-1, INT_MAX, -1}, {2, 1023, std::ldexp(1.0, 1023)}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(KbaPowInt(c.x, c.n), c.expected) << c.x << " ^ " << c.n;
  }
  // A negative power of zero gives infinity, like 1/0.
  EXPECT_TRUE(std::isinf(KbaPowInt(0, -1)));
}
