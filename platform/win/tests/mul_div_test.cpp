// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/mul_div.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Rounding half away from zero in every sign combination, a product past 32 bits, and the
// answers for a zero denominator and a result that does not fit.
TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesWhatDoesNotFit) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  const Case cases[] = {
      {140, 7, 4, 245},  {61, 13, 8, 99},    {5, 1, 2, 3},           {-5, 1, 2, -3},
      {5, -1, 2, -3},    {5, 1, -2, -3},     {-5, -1, -2, -3},       {7, 1, 3, 2},
      {INT_MAX, 1000, 1000, INT_MAX},        {65536, 65536, 65536, 65536},
      {1, 1, 0, -1},     {INT_MAX, 2, 1, -1}, {INT_MIN, 1, -1, -1},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(MulDiv(test.number, test.numerator, test.denominator), test.expected)
        << test.number << " * " << test.numerator << " / " << test.denominator;
  }
}

}  // namespace
