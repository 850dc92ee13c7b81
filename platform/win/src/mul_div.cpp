// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/mul_div.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const int64_t product = static_cast<int64_t>(number) * numerator;
  const int64_t divisor = std::llabs(static_cast<int64_t>(denominator));
  const int64_t magnitude = (std::llabs(product) + divisor / 2) / divisor;
  const int64_t result = (product < 0) != (denominator < 0) ? -magnitude : magnitude;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(result);
}
