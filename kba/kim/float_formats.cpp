// SPDX-License-Identifier: GPL-3.0-or-later
// Half-precision and 24-bit floats to single precision. Both formats differ from single
// precision only in their field widths and exponent bias, so one widening serves both.
#include "kba/kim/float_formats.h"

namespace {

constexpr uint32_t kFloatMantissaBits = 23;
constexpr uint32_t kFloatExponentBias = 127;
constexpr uint32_t kFloatExponentMax = 255;

// A narrow float's fields: its sign, its biased exponent and its mantissa of
// `mantissa_bits` bits.
struct NarrowFloat {
  uint32_t sign;
  int32_t exponent;
  uint32_t mantissa;
  uint32_t mantissa_bits;
  int32_t exponent_bias;
  int32_t exponent_max;  // all exponent bits set: infinity or NaN
};

uint32_t Compose(uint32_t sign, uint32_t exponent, uint32_t mantissa) {
  return (sign << 31) | (exponent << kFloatMantissaBits) | mantissa;
}

uint32_t Widen(NarrowFloat value) {
  const uint32_t shift = kFloatMantissaBits - value.mantissa_bits;
  if (value.exponent == value.exponent_max) return Compose(value.sign, kFloatExponentMax, value.mantissa << shift);
  if (value.exponent == 0) {
    if (value.mantissa == 0) return Compose(value.sign, 0, 0);
    // A subnormal becomes a normal value: shift the leading one into the hidden bit.
    const uint32_t hidden_bit = 1u << value.mantissa_bits;
    value.exponent = 1;
    while (!(value.mantissa & hidden_bit)) {
      value.mantissa <<= 1;
      --value.exponent;
    }
    value.mantissa &= hidden_bit - 1;
  }
  const int32_t exponent = value.exponent - value.exponent_bias + static_cast<int32_t>(kFloatExponentBias);
  return Compose(value.sign, static_cast<uint32_t>(exponent), value.mantissa << shift);
}

}  // namespace

uint32_t KimHalfToFloat(uint16_t half) {
  return Widen({.sign = static_cast<uint32_t>(half >> 15),
                .exponent = (half >> 10) & 0x1F,
                .mantissa = half & 0x3FFu,
                .mantissa_bits = 10,
                .exponent_bias = 15,
                .exponent_max = 0x1F});
}

uint32_t KimFloat24ToFloat(const uint8_t* bytes) {
  return Widen({.sign = static_cast<uint32_t>(bytes[2] >> 7),
                .exponent = bytes[2] & 0x7F,
                .mantissa = static_cast<uint32_t>(bytes[0] | (bytes[1] << 8)),
                .mantissa_bits = 16,
                .exponent_bias = 63,
                .exponent_max = 0x7F});
}
