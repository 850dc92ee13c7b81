// SPDX-License-Identifier: GPL-3.0-or-later
// Images that the benchmarks work on.
#pragma once

#include <cstdint>

#include "kba/kim.h"

// A 24-bit gradient with some structure, so conversions, palettes and scaling have real work
// to do.
inline HIMAGE MakeGradientImage(int width, int height) {
  HIMAGE image = KIMCreateImage(width, height, 24);
  auto* bits = static_cast<BYTE*>(KIMGetBits(image));
  const int64_t stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) {
    BYTE* row = bits + y * stride;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<BYTE>(x * 255 / width);
      row[3 * x + 1] = static_cast<BYTE>(y * 255 / height);
      row[3 * x + 2] = static_cast<BYTE>((x ^ y) & 0xFF);
    }
  }
  return image;
}
