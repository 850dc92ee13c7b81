// SPDX-License-Identifier: GPL-3.0-or-later
// The rules by which the engine moves channel values between 8 bits, 16 bits and floats, and
// makes a grey from a colour. Colour values and buffer conversions share them.
#pragma once

#include <cmath>
#include <cstdint>

#include "kba/tie/lookup_tables.h"

inline uint16_t TIEWiden8To16(uint8_t value) { return static_cast<uint16_t>(value * 257); }
inline uint8_t TIENarrow16To8(uint16_t value) { return static_cast<uint8_t>(value >> 8); }
inline float TIEUnit8(uint8_t value) { return TIELookupTables.ByteToUnit[value]; }
inline float TIEUnit16(uint16_t value) { return TIELookupTables.WordToUnit[value]; }

// x × maximum in single precision, rounded to nearest with ties to even; a result that does
// not fit 0..maximum (above it or below zero, NaN too) becomes the maximum.
inline uint32_t TIEFloatToInteger(float value, float maximum) {
  const float scaled = std::nearbyint(value * maximum);
  if (!(scaled >= 0.0f && scaled <= maximum)) return static_cast<uint32_t>(maximum);
  return static_cast<uint32_t>(scaled);
}
inline uint8_t TIEFloatTo8(float value) { return static_cast<uint8_t>(TIEFloatToInteger(value, 255.0f)); }
inline uint16_t TIEFloatTo16(float value) {
  return static_cast<uint16_t>(TIEFloatToInteger(value, 65535.0f));
}

// (R × 9798 + G × 19234 + B × 3736) >> shift in 32-bit integers: shift 15 keeps the depth,
// 23 takes a 16-bit grey's high byte in one step.
inline uint32_t TIEIntegerGrey(uint32_t r, uint32_t g, uint32_t b, int shift = 15) {
  return (r * 9798 + g * 19234 + b * 3736) >> shift;
}
inline float TIEFloatGrey(float r, float g, float b) { return r * 0.299f + g * 0.587f + b * 0.114f; }
