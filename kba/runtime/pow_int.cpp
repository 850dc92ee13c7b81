// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-number powers by repeated squaring.
#include <cstdint>

#include "kba/strings.h"

double KbaPowInt(double x, int n) {
  // The magnitude in 64 bits, so that the smallest int has one too.
  uint64_t exponent = n < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
  double result = 1.0;
  for (double square = x; exponent != 0; exponent >>= 1, square *= square) {
    if (exponent & 1) result *= square;
  }
  return n < 0 ? 1.0 / result : result;
}
