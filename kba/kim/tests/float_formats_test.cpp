// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "kba/kim/float_formats.h"

namespace {

// Checks two widening conversions, from a 16-bit half and from a 24-bit float held in three bytes,
// against expected 32-bit patterns. Both converters return raw bits, so expected floats pass
// through this helper before comparison. Comparing bits and not floats matters twice: -0.0f equals
// 0.0f as a float, and a NaN equals nothing, not even itself.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

}  // namespace

TEST(HalfToFloat, ConvertsEveryClassExactly) {
  struct Case {
    uint16_t half;
    uint32_t bits;
  };
  const Case cases[] = {
      {0x3C00, Bits(1.0f)},
      {0xC000, Bits(-2.0f)},
      {0x7BFF, Bits(65504.0f)},
      {0x0400, Bits(std::ldexp(1.0f, -14))},  // smallest normal
      {0x0001, Bits(std::ldexp(1.0f, -24))},  // smallest subnormal
      {0x03FF, Bits(std::ldexp(1023.0f, -24))},  // largest subnormal
      {0x8001, Bits(-std::ldexp(1.0f, -24))},
      {0x0000, 0x00000000},
      {0x8000, 0x80000000},
      {0x7C00, 0x7F800000},
      {0xFC00, 0xFF800000},
      {0x7E00, 0x7FC00000},  // NaN keeps its mantissa
      {0x7C01, 0x7F802000},
  };
  for (const Case& c : cases) EXPECT_EQ(KimHalfToFloat(c.half), c.bits) << std::hex << c.half;
}

TEST(HalfToFloat, AgreesWithTheDefinitionForEveryFiniteValue) {
  // The counter is wider than the half it holds: a uint16_t would wrap from 0xFFFF to 0 and the
  // loop would not end.
  for (uint32_t half = 0; half <= 0xFFFF; ++half) {
    const int exponent = (half >> 10) & 0x1F;
    if (exponent == 0x1F) continue;
    const int mantissa = half & 0x3FF;
    // Exponent bias 15 plus ten mantissa bits gives the 25: 0x3C00 has exponent 15 and mantissa 0,
    // so 1024 * 2^(15-25) = 1.0.
    const float magnitude = exponent == 0 ? std::ldexp(static_cast<float>(mantissa), -24)
                                          : std::ldexp(static_cast<float>(1024 + mantissa), exponent - 25);
    const float value = (half & 0x8000) ? -magnitude : magnitude;
    ASSERT_EQ(KimHalfToFloat(static_cast<uint16_t>(half)), Bits(value)) << std::hex << half;
  }
}

TEST(Float24ToFloat, ConvertsEveryClassExactly) {
  struct Case {
    uint8_t bytes[3];
    uint32_t bits;
  };
  // The low mantissa byte comes first; the third byte holds the sign and a seven-bit exponent with
  // bias 63. So {0x00, 0x80, 63} is mantissa 0x8000 of 0x10000, or 1.5.
  const Case cases[] = {
      {{0x00, 0x00, 63}, Bits(1.0f)},
      {{0x00, 0x80, 63}, Bits(1.5f)},
      {{0x01, 0x00, 63}, Bits(1.0f + std::ldexp(1.0f, -16))},
      {{0x00, 0x00, 0x80 | 64}, Bits(-2.0f)},
      {{0x00, 0x00, 1}, Bits(std::ldexp(1.0f, -62))},
      {{0x01, 0x00, 0}, Bits(std::ldexp(1.0f, -78))},  // smallest subnormal
      {{0x00, 0x80, 0x80}, Bits(-std::ldexp(1.0f, -63))},
      {{0x00, 0x00, 0x00}, 0x00000000},
      {{0x00, 0x00, 0x80}, 0x80000000},
      {{0x00, 0x00, 0x7F}, 0x7F800000},
      {{0x00, 0x00, 0xFF}, 0xFF800000},
      {{0x01, 0x00, 0x7F}, 0x7F800080},  // NaN: mantissa shifted by 7
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KimFloat24ToFloat(c.bytes), c.bits)
        << int(c.bytes[0]) << " " << int(c.bytes[1]) << " " << int(c.bytes[2]);
  }
}
