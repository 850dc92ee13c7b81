// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram record: the tiled image engine counts a document's blended image into it and
// the main application counts images into it and draws it, so both sides share this one layout.
#pragma once

#include <cstdint>

// Counters of 256 levels each (16-bit data by its high byte). The caller zeroes the record
// once and may count many buffers into it.
struct SHistogramData {
  double luminance[256];
  double red[256];
  double green[256];
  double blue[256];
  int32_t pixelCount;
  int32_t isGray;  // 1 for a greyscale document; set by the engine's document only
};
