// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/geometric_transforms.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/kim/extended_data.h"
#include "kba/kim/image_drawing_support.h"

namespace {

// Pixel x of a row of `bits` per pixel (below 8: packed, leftmost pixel in the high bits).
unsigned GetPixel(const BYTE* row, int x, int bits) {
  const int per_byte = 8 / bits, shift = 8 - bits * (x % per_byte + 1);
  return (row[x / per_byte] >> shift) & ((1u << bits) - 1);
}

void SetPixel(BYTE* row, int x, int bits, unsigned value) {
  const int per_byte = 8 / bits, shift = 8 - bits * (x % per_byte + 1);
  const unsigned mask = ((1u << bits) - 1) << shift;
  row[x / per_byte] = static_cast<BYTE>((row[x / per_byte] & ~mask) | ((value << shift) & mask));
}

void MirrorRow(BYTE* row, int width, int bits) {
  if (bits < 8) {
    for (int x = 0, y = width - 1; x < y; ++x, --y) {
      const unsigned left = GetPixel(row, x, bits);
      SetPixel(row, x, bits, GetPixel(row, y, bits));
      SetPixel(row, y, bits, left);
    }
    return;
  }
  const int bytes = bits / 8;
  BYTE swap[8];
  for (int x = 0, y = width - 1; x < y; ++x, --y) {
    std::memcpy(swap, row + x * bytes, bytes);
    std::memcpy(row + x * bytes, row + y * bytes, bytes);
    std::memcpy(row + y * bytes, swap, bytes);
  }
}

}  // namespace

HIMAGE KIMCropImage(HIMAGE image, RECT& rect, int transfer) {
  const HIMAGE result = KimCropImage(image, rect);
  if (result && transfer) KimTransferExtendedData(image, result);
  return result;
}

int KIMFlipImage(HIMAGE image, int flags) {
  BYTE* bits = KIMGetBits(image);
  const int width = KIMWidth(image), height = KIMHeight(image), depth = KIMbpp(image);
  const int64_t stride = KIMGetScanBytes(image);
  if (!bits || width <= 0 || height <= 0 || depth <= 0 || depth > 64 || (depth < 8 && 8 % depth != 0) ||
      (depth >= 8 && depth % 8 != 0)) {
    return 0;
  }
  if (flags & 2) {
    std::vector<BYTE> swap(static_cast<size_t>(stride));
    for (int y = 0, z = height - 1; y < z; ++y, --z) {
      std::memcpy(swap.data(), bits + y * stride, stride);
      std::memcpy(bits + y * stride, bits + z * stride, stride);
      std::memcpy(bits + z * stride, swap.data(), stride);
    }
  }
  if (flags & 1) {
    for (int y = 0; y < height; ++y) MirrorRow(bits + y * stride, width, depth);
  }
  return 1;
}
