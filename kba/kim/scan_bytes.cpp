// SPDX-License-Identifier: GPL-3.0-or-later
// Row size of device-independent bitmaps for callers of the image API.
#include <cstdint>

#include "kba/kim_formats.h"

int KIMCalcScanBytes(int width, int bits_per_pixel) {
  // 64-bit arithmetic: a huge width must give a wrong size, never undefined behaviour.
  const int64_t bits = static_cast<int64_t>(width) * static_cast<int16_t>(bits_per_pixel);
  return static_cast<int>((bits + 31) / 32 * 4);
}
