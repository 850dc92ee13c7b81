// SPDX-License-Identifier: GPL-3.0-or-later
// Fast copy and fill give the C library's bytes for every length, alignment and acceleration.
#include "klu/utils/fast_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/kim_settings.h"

TEST(FastMemory, CopiesAndFillsLikeTheLibraryAtEveryLengthAndAlignment) {
  for (int accel : {0, 1}) {
    KimEnableCpuAccel(accel);
    for (size_t length : {0u, 1u, 79u, 80u, 127u, 128u, 129u, 200u, 1000u}) {
      for (size_t offset : {0u, 1u, 7u, 16u, 63u}) {
        std::vector<unsigned char> source(length + 64), fast(length + 128, 0xAA), plain(length + 128, 0xAA);
        for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7 + 3);
        EXPECT_EQ(FastMemCpy(fast.data() + offset, source.data(), length), fast.data() + offset);
        std::memcpy(plain.data() + offset, source.data(), length);
        EXPECT_EQ(fast, plain) << "copy " << length << " at " << offset;
        FastMemSet(fast.data() + offset, 0x5C, length);
        std::memset(plain.data() + offset, 0x5C, length);
        EXPECT_EQ(fast, plain) << "fill " << length << " at " << offset;
      }
    }
  }
  KimEnableCpuAccel(1);
}
