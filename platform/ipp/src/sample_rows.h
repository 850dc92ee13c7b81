// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of 8-bit samples combined with a constant or with a second row: saturating sums and
// differences, AND and XOR. The dispatched forms pick the widest vector unit the processor
// has; the scalar forms are the reference every vector form must equal byte for byte.
#pragma once

#include <cstdint>

namespace kp::ipp {

enum class SampleOp : int { kAdd = 0, kSubtract = 1, kAnd = 2, kXor = 3 };

// out[i] = in[i] op constant (kSubtract: in[i] - constant), saturating, for i below length.
void ConstantRow8(SampleOp op, const uint8_t* in, uint8_t constant, uint8_t* out, int64_t length);
// out[i] = a[i] op b[i] (kSubtract: a[i] - b[i]), saturating.
void PairRow8(SampleOp op, const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t length);

// The scalar forms over elements [begin, length).
void ConstantRow8Scalar(SampleOp op, const uint8_t* in, uint8_t constant, uint8_t* out, int64_t begin, int64_t length);
void PairRow8Scalar(SampleOp op, const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t begin, int64_t length);

}  // namespace kp::ipp
