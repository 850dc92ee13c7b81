// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a packed poly-polyline to the checked entry, as a file, a plug-in or
// the clipboard would. A block it accepts is walked point by point (every address must lie
// inside it), reconverted, and the reconverted block must pass the check again with the same
// number of lines; the bytes themselves carry whatever addresses they like.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/vector/fuzz/checked_block.h"
#include "kba/vector/geometry/poly_polyline.h"

namespace {

bool Inside(const void* at, size_t bytes, const uint8_t* block, size_t size) {
  const auto* p = static_cast<const uint8_t*>(at);
  return p >= block && p + bytes <= block + size;
}

int64_t Walk(uint8_t* block, size_t size) {
  const tagMEGAPPLINE_RT record = mpplMegaPackRecord(block);
  int64_t sum = 0;
  for (int32_t i = 0; i < record.count; ++i) {
    const tagMEGAPLINE_RT& line = record.lines[i];
    if (line.count == 0) continue;
    if (!Inside(line.points, sizeof(POINT) * static_cast<size_t>(line.count), block, size) ||
        !Inside(line.kinds, sizeof(int32_t) * static_cast<size_t>(line.count), block, size)) {
      std::abort();
    }
    for (int32_t k = 0; k < line.count; ++k) sum += line.points[k].x + line.kinds[k];
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint64_t> words = CheckedBlock(data, size);
  if (words.empty()) return 0;
  auto* block = reinterpret_cast<uint8_t*>(words.data());
  if (Walk(block, size) == INT64_MIN) std::abort();
  uint8_t* converted = mpplMegaPackReconvert(block);
  if (!converted) return 0;
  uint32_t converted_size = 0;
  std::memcpy(&converted_size, converted, sizeof converted_size);
  if (!mpplMegaPackCheck(converted, converted_size) ||
      mpplMegaPackRecord(converted).count != mpplMegaPackRecord(block).count) {
    std::abort();
  }
  Walk(converted, converted_size);
  delete[] converted;
  return 0;
}
