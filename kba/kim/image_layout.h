// SPDX-License-Identifier: GPL-3.0-or-later
// Row and pixel-block sizes of images, and where a header block keeps its colour table.
#pragma once

#include <cstdint>

#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

// The largest pixel block an image gets: its byte count stays within a LONG, as code that
// multiplies stride by height expects.
constexpr int64_t kKimMaxPixelBytes = 0x7FFFFFFF;

// The size limit of every reader. Pixel blocks up to kKimFreePixelBytes are made whatever the
// file's size; larger ones only within kKimLargestExpansion times the bytes of the file they
// come from, so that a tiny file declaring a huge image is refused before anything large is
// allocated or decoded.
constexpr int64_t kKimFreePixelBytes = int64_t{64} << 20;
constexpr int64_t kKimLargestExpansion = 2048;

// kKbaOk when a reader may make `bytes` of pixels from `source_bytes` of file (negative: not
// known); kKbaNoImageData for a block the file is too small to describe, kKbaOutOfMemory for
// one above kKimMaxPixelBytes.
int32_t KimCheckPixelLimit(int64_t bytes, int64_t source_bytes);
// The same for an image of the size and depth; a size that is not positive is kKbaNoImageData.
int32_t KimCheckImageLimit(int64_t width, int64_t height, int bits_per_pixel, int64_t source_bytes);

// Bytes of one row: ((bits per pixel x width + 31) / 32) x 4, computed without overflow.
constexpr int64_t CalcDibScanBytes(int64_t width, int64_t bits_per_pixel) {
  return (bits_per_pixel * width + 31) / 32 * 4;
}

// stride x height for a positive size whose pixels fit kKimMaxPixelBytes, else 0.
DWORD KimPixelBytes(int width, int height, int bits_per_pixel);
// The pixel bytes that a header describes (stride x height), 0 for a size that does not fit.
DWORD KimPixelBytes(const BITMAPINFOHEADER& header);

// The colour table, which directly follows the header.
RGBQUAD* KimColorTable(BITMAPINFOHEADER* header);

// Depth of plain-memory images: below 2 -> 1, below 5 -> 4, below 9 -> 8, exactly 16 -> 16,
// up to 24 -> 24, below 48 -> 32, else 48.
int RoundToImageBitCount(int bits);
