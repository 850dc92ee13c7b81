// SPDX-License-Identifier: GPL-3.0-or-later
// The exchange files between the editor and the filter host program: a 20-byte little-endian
// header (version 1, width, height, bits per pixel, stride) followed by the pixel rows in bitmap
// order, bottom row first, each padded to the stride: blue, green, red bytes at 24 bits, 16-bit
// blue, green, red at 48 bits, one grey byte at 8 bits. Nothing follows the last row.
#pragma once

#include <cstdint>

#include "kba/kim.h"

namespace filter_exchange {

constexpr uint64_t kHeaderBytes = 20;
// The longest side a file read back may have.
constexpr uint32_t kMaxSide = 65535;

// The bytes of one row: ((width × bits per pixel + 31) / 32) × 4, in 64 bits.
uint64_t Stride(uint64_t width, uint64_t bitsPerPixel);

// Writes the image (8, 24 or 48 bits per pixel) to the open file from its start. False when the
// image has another depth or a write fails.
bool WriteImage(int file, HIMAGE image);

// The image of an open file that holds exactly one sound exchange file: version 1, depth 8, 24 or 48, sides
// from 1 to kMaxSide, the stride of the formula and a length of exactly 20 + stride × height.
// 0 for anything else, or when the image cannot be made or a row cannot be read.
HIMAGE ReadImage(int file);

}  // namespace filter_exchange
