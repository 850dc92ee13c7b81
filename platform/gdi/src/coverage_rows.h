// SPDX-License-Identifier: GPL-3.0-or-later
// Text ink laid over 32-bit pixels through a glyph's coverage mask. The dispatched form runs
// on the widest vector unit the processor has; the scalar form is the reference that every
// vector form equals bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kp::gdi {

// The ink over the paper (RGB colours, 0x00RRGGBB) at a coverage of 0 to 255, each channel
// rounded to the nearest value.
uint32_t BlendCoverage(uint32_t ink, uint32_t paper, uint32_t coverage);

// Each of `height` rows of `width` pixels, `stride` pixels apart (negative when the rows lie
// upwards in memory), becomes `ink` over its own colour at the coverage of its row in
// `coverage` (rows `width` values apart); the pixels' alpha byte becomes zero, as a write of
// the colour leaves it.
void BlendCoverageRows(uint32_t* pixels, ptrdiff_t stride, const uint8_t* coverage, int width, int height, uint32_t ink);
// Pieces of one row of pixels, each blended as a row of BlendCoverageRows, one after the other.
struct CoverageSpan {
  int x;  // the first pixel, from the row's start
  int width;
  const uint8_t* coverage;
};
void BlendCoverageSpans(uint32_t* row, const CoverageSpan* spans, size_t count, uint32_t ink);
// The scalar form of one row of `count` pixels.
void BlendCoverageRowScalar(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t ink);

}  // namespace kp::gdi
