// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz targets' way into packed poly-polylines: the bytes copied to an 8-byte boundary, as
// blocks read into memory lie, and given to the checked entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/vector/geometry/poly_polyline.h"

// The aligned words of a block the check accepted, or none.
inline std::vector<uint64_t> CheckedBlock(const uint8_t* data, size_t size) {
  std::vector<uint64_t> words((size + 7) / 8 + 1);
  auto* block = reinterpret_cast<uint8_t*>(words.data());
  std::memcpy(block, data, size);
  if (!mpplMegaPackCheck(block, size)) words.clear();
  return words;
}
