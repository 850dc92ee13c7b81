// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of 24-bit pixels (blue, green, red bytes) widened to 32-bit 0x00RRGGBB pixels, the
// commonest copy of a picture onto a window. The dispatched form runs on the widest vector
// unit the processor has; the scalar form is the reference that every vector form equals.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kp::gdi {

// `count` pixels from `in` (3 bytes each) to `out` (4 bytes each, the fourth zero).
void WidenBgrRow(const uint8_t* in, uint8_t* out, size_t count);
// The scalar form.
void WidenBgrRowScalar(const uint8_t* in, uint8_t* out, size_t count);

}  // namespace kp::gdi
