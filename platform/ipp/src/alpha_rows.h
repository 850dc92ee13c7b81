// SPDX-License-Identifier: GPL-3.0-or-later
// The Porter-Duff row of four interleaved 8-bit channels with per-pixel alphas (the fourth
// channel): the dispatched form runs on the widest vector unit the processor has; the scalar
// form is the reference every vector form must equal byte for byte.
#pragma once

#include <cstdint>

namespace kp::ipp {

// Pixels [0, width) of a and b composited by the alpha type into d, which may be a or b.
void AlphaCompRow8(const uint8_t* a, const uint8_t* b, uint8_t* d, int width, int type);
// The scalar form over pixels [begin, width).
void AlphaCompRow8Scalar(const uint8_t* a, const uint8_t* b, uint8_t* d, int begin, int width, int type);

}  // namespace kp::ipp
