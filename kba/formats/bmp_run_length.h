// SPDX-License-Identifier: GPL-3.0-or-later
// The RLE8 and RLE4 run-length decoders of bitmap files.
#pragma once

#include <cstddef>
#include <cstdint>

// Rows of palette indexes, bottom row first, `stride` bytes apart; 8 or 4 bits per pixel.
struct RunLengthTarget {
  uint8_t* bits;
  int64_t stride;
  int64_t width;
  int64_t rows;
};

// Decode the data into the rows, which keep their bytes where the data says nothing (skips,
// early line and bitmap ends). Pixels beyond the right edge are dropped and the data ends at
// the top row. False when the data breaks off inside a command.
bool DecodeRle8(const uint8_t* data, size_t size, const RunLengthTarget& target);
bool DecodeRle4(const uint8_t* data, size_t size, const RunLengthTarget& target);
