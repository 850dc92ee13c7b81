// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/image_layout.h"

#include "kba/kba_error.h"

namespace {

DWORD PixelBytes(int64_t width, int64_t height, int64_t bits_per_pixel) {
  if (width <= 0 || height <= 0 || bits_per_pixel <= 0) return 0;
  const int64_t row_bytes = CalcDibScanBytes(width, bits_per_pixel);
  // Divide instead of multiplying, so that no size can wrap around past the limit.
  if (row_bytes <= 0 || height > kKimMaxPixelBytes / row_bytes) return 0;
  return static_cast<DWORD>(row_bytes * height);
}

}  // namespace

int32_t KimCheckPixelLimit(int64_t bytes, int64_t source_bytes) {
  if (bytes > kKimFreePixelBytes && source_bytes >= 0 && bytes / kKimLargestExpansion > source_bytes) {
    return kKbaNoImageData;
  }
  return bytes > kKimMaxPixelBytes ? kKbaOutOfMemory : kKbaOk;
}

int32_t KimCheckImageLimit(int64_t width, int64_t height, int bits_per_pixel, int64_t source_bytes) {
  // Sides beyond a LONG are refused before any product is formed.
  if (width <= 0 || height <= 0 || bits_per_pixel <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
    return kKbaNoImageData;
  }
  const int64_t row_bytes = CalcDibScanBytes(width, bits_per_pixel);
  if (height > (int64_t{1} << 62) / row_bytes) return KimCheckPixelLimit(int64_t{1} << 62, source_bytes);
  return KimCheckPixelLimit(row_bytes * height, source_bytes);
}

DWORD KimPixelBytes(int width, int height, int bits_per_pixel) { return PixelBytes(width, height, bits_per_pixel); }

DWORD KimPixelBytes(const BITMAPINFOHEADER& header) {
  const int64_t height = header.biHeight;
  return PixelBytes(header.biWidth, height < 0 ? -height : height, header.biBitCount * header.biPlanes);
}

RGBQUAD* KimColorTable(BITMAPINFOHEADER* header) {
  return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(header) + header->biSize);
}

int RoundToImageBitCount(int bits) {
  if (bits < 2) return 1;
  if (bits < 5) return 4;
  if (bits < 9) return 8;
  if (bits == 16) return 16;
  if (bits <= 24) return 24;
  if (bits < 48) return 32;
  return 48;
}
