// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions of the floating-point sample formats that the codecs read into the bits of
// IEEE 754 single-precision floats.
#pragma once

#include <cstdint>

// IEEE 754 half precision to single precision, exactly (zeros, subnormals, infinities and
// NaNs included).
uint32_t KimHalfToFloat(uint16_t half);
// The 24-bit float of three bytes: bytes 0 and 1 the 16-bit mantissa (little-endian), byte 2
// the sign (bit 7) and a 7-bit exponent; value = (-1)^sign x 1.mantissa x 2^(exponent - 63).
uint32_t KimFloat24ToFloat(const uint8_t* bytes);
