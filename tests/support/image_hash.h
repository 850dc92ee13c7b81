// SPDX-License-Identifier: GPL-3.0-or-later
// A 64-bit FNV-1a digest of an image's pixels, row by row without the row padding, followed by
// its attached transparency mask's pixels when it has one: what a test compares with a digest
// it stored, to know that a picture is drawn exactly as before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_transparency.h"

namespace kelvo::test {

inline uint64_t AddPixelsToHash(uint64_t hash, HIMAGE image) {
  const BYTE* bits = KIMGetBits(image);
  const size_t row = static_cast<size_t>(KIMWidth(image)) * KIMbpp(image) / 8;
  for (int y = 0; bits && y < KIMHeight(image); ++y) {
    const BYTE* line = bits + static_cast<ptrdiff_t>(y) * KIMGetScanBytes(image);
    for (size_t i = 0; i < row; ++i) hash = (hash ^ line[i]) * 0x100000001B3ull;
  }
  return hash;
}

inline uint64_t ImageHash(HIMAGE image) {
  uint64_t hash = AddPixelsToHash(0xCBF29CE484222325ull, image);
  if (const HIMAGE mask = KIMGetImageTransparentImageEx(image)) hash = AddPixelsToHash(hash, mask);
  return hash;
}

}  // namespace kelvo::test
