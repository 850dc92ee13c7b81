// SPDX-License-Identifier: GPL-3.0-or-later
// The readers' one size limit: the absolute cap on pixel bytes, the free allowance and the
// expansion over the file's bytes beyond it, and sizes that must never be multiplied out.
#include <gtest/gtest.h>

#include <cstdint>

#include "kba/kba_error.h"
#include "kba/kim/image_layout.h"

namespace {

TEST(ImageLimit, AllowsWhatTheFileCanHoldAndRefusesTheRest) {
  constexpr int64_t kFree = kKimFreePixelBytes;
  struct Case {
    const char* name;
    int64_t width, height;
    int bits;
    int64_t source_bytes;
    int32_t verdict;
  };
  const Case cases[] = {
      {"small image from a tiny file", 100, 100, 24, 10, kKbaOk},
      {"exactly the free allowance", kFree / 4, 1, 32, 1, kKbaOk},
      {"one row past it from a tiny file", kFree / 4, 2, 32, 1, kKbaNoImageData},
      {"past it within the expansion", kFree / 4, 2, 32, 2 * kFree / kKimLargestExpansion, kKbaOk},
      {"past it just beyond the expansion", kFree / 4, 2, 32, 2 * kFree / kKimLargestExpansion - 1, kKbaNoImageData},
      {"file size unknown", 8192, 8192, 24, -1, kKbaOk},
      {"past the absolute cap", 40000, 40000, 24, int64_t{1} << 40, kKbaOutOfMemory},
      {"bilevel page at its own depth", 60000, 30000, 1, int64_t{1} << 20, kKbaOk},
      {"largest sides at 64 bits", 0x7FFFFFFF, 0x7FFFFFFF, 64, -1, kKbaOutOfMemory},
      {"side beyond a LONG", int64_t{1} << 31, 1, 8, -1, kKbaNoImageData},
      {"no pixels", 0, 10, 8, 100, kKbaNoImageData},
      {"negative height", 10, -10, 8, 100, kKbaNoImageData},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KimCheckImageLimit(c.width, c.height, c.bits, c.source_bytes), c.verdict) << c.name;
  }
}

}  // namespace
