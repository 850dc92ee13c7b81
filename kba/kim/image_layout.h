// SPDX-License-Identifier: GPL-3.0-or-later
// Row and pixel-block sizes of images, and where a header block keeps its colour table.
#pragma once

#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

// The largest pixel block an image gets: its byte count stays within a LONG, as code that
// multiplies stride by height expects.
constexpr int64_t kKimMaxPixelBytes = 0x7FFFFFFF;

// Bytes of one row: ((bits per pixel x width + 31) / 32) x 4, computed without overflow.
constexpr int64_t KimRowBytes(int64_t width, int64_t bits_per_pixel) { return (bits_per_pixel * width + 31) / 32 * 4; }

// stride x height for a positive size whose pixels fit kKimMaxPixelBytes, else 0.
DWORD KimPixelBytes(int width, int height, int bits_per_pixel);
// The pixel bytes that a header describes (stride x height), 0 for a size that does not fit.
DWORD KimPixelBytes(const BITMAPINFOHEADER& header);

// The colour table, which directly follows the header.
RGBQUAD* KimColorTable(BITMAPINFOHEADER* header);

// Depth of plain-memory images: below 2 -> 1, below 5 -> 4, below 9 -> 8, exactly 16 -> 16,
// up to 24 -> 24, below 48 -> 32, else 48.
int RoundToImageBitCount(int bits);
