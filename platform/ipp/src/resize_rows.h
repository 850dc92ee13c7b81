// SPDX-License-Identifier: GPL-3.0-or-later
// The column pass of the resampling: a weighted sum of source rows, element by element, into
// a row of 32-bit sums. The dispatched form picks the widest vector unit the processor has;
// the scalar form is the reference every vector form must equal byte for byte.
#pragma once

#include <cstdint>

namespace kp::ipp {

// out[i] = (sum over t of rows[t][i] * weights[t] + rounding) >> shift, clamped to 0..high, for
// i below length; the rounding is half of 1 << shift (none for shift 0). The products and sums
// must fit 32 bits.
void SumRows8(const uint8_t* const* rows, const int32_t* weights, int taps, int length, int shift, int32_t high,
              int32_t* out);
void SumRows16(const uint16_t* const* rows, const int32_t* weights, int taps, int length, int shift, int32_t high,
              int32_t* out);

// The scalar forms over elements [begin, length).
void SumRows8Scalar(const uint8_t* const* rows, const int32_t* weights, int taps, int begin, int length, int shift,
                    int32_t high, int32_t* out);
void SumRows16Scalar(const uint16_t* const* rows, const int32_t* weights, int taps, int begin, int length, int shift,
                     int32_t high, int32_t* out);

}  // namespace kp::ipp
