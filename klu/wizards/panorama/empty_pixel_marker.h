// SPDX-License-Identifier: GPL-3.0-or-later
// The colour that marks a pixel of a projected picture that no source pixel covers: all three
// channels 254 at 8 bits a channel, 0xFFFE at 16 bits. Real content never carries it: a covered
// pixel that would equal it gets its green channel raised to the channel's maximum. Every step
// of the panorama treats a marker pixel as not covered.
#pragma once

#include <cstdint>
#include <limits>

template <typename Sample>
constexpr Sample kEmptyMarker = static_cast<Sample>(std::numeric_limits<Sample>::max() - 1);

template <typename Sample>
bool IsEmptyMarker(const Sample* pixel) {
  return pixel[0] == kEmptyMarker<Sample> && pixel[1] == kEmptyMarker<Sample> && pixel[2] == kEmptyMarker<Sample>;
}

template <typename Sample>
void SetEmptyMarker(Sample* pixel) {
  pixel[0] = pixel[1] = pixel[2] = kEmptyMarker<Sample>;
}

// Keeps content from reading as the marker: raises green to the maximum on a marker pixel.
template <typename Sample>
void RaiseGreenIfMarker(Sample* pixel) {
  if (IsEmptyMarker(pixel)) pixel[1] = std::numeric_limits<Sample>::max();
}
