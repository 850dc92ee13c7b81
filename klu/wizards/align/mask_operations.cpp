// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/mask_operations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "kba/kim_blur.h"
#include "kba/kim_fills.h"
#include "klu/wizards/align/wizard_image_set.h"

namespace {

// The row counts in stored order, and the widening to size_t comes before the multiplication so
// that the byte offset of a large image is not computed in int.
BYTE* StoredRow(HIMAGE image, int row) { return KIMGetBits(image) + static_cast<size_t>(row) * KIMGetScanBytes(image); }

// Every pixel of the image set to the grey that the table gives for its first byte.
void MapFirstByteToGrey(HIMAGE image, const std::array<BYTE, 256>& table) {
  for (int y = 0; y < KIMHeight(image); ++y) {
    BYTE* pixel = StoredRow(image, y);
    // The assignments run from right to left, so the table is read with the old first byte before
    // that byte is overwritten.
    for (int x = 0; x < KIMWidth(image); ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = table[pixel[0]];
  }
}

}  // namespace

// Both images are walked with a's width and height, so b must have at least that size. The caller
// owns the returned image.
HIMAGE DifferenceImage(HIMAGE a, HIMAGE b) {
  const int width = KIMWidth(a), height = KIMHeight(a);
  const HIMAGE difference = KIMCreateImage(width, height, 24);
  if (!difference) return 0;
  for (int y = 0; y < height; ++y) {
    const BYTE *pa = StoredRow(a, y), *pb = StoredRow(b, y);
    BYTE* out = StoredRow(difference, y);
    for (int x = 0; x < width; ++x, pa += 3, pb += 3, out += 3) {
      const int sum = std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]);
      // The cap must come before the narrowing: three differences of 100 sum to 300 and give 255,
      // where the bare cast would wrap to 44.
      out[0] = out[1] = out[2] = static_cast<BYTE>(std::min(255, sum));
    }
  }
  return difference;
}

void ThresholdMask(HIMAGE image, int threshold) {
  std::array<BYTE, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = v >= threshold ? 255 : 0;
  MapFirstByteToGrey(image, table);
}

void SoftenMask(HIMAGE image, double x) {
  std::array<int, 256> curve{};
  for (int k = 1; k < 256; ++k) curve[k] = static_cast<int>(255 * std::pow(k / 255.0, 1 / x) + 0.5);
  std::array<BYTE, 256> table{};
  // The ends stay fixed, 0 at 0 and 255 at 255. With x = 0.2 the exponent is 5: v = 127 reads
  // curve[128] = 8 and becomes 247.
  for (int v = 0; v < 256; ++v) table[v] = static_cast<BYTE>(255 - curve[255 - v]);
  MapFirstByteToGrey(image, table);
}

void BlendImagesByMask(HIMAGE destination, HIMAGE source, HIMAGE mask, int level, bool invert) {
  std::array<int, 256> alpha{};
  for (int m = 0; m < 256; ++m) {
    const int scaled = m * level / 255;
    // The inverted weight is taken by subtraction, so it and the plain one add up to the level
    // despite the truncation: m = 128 at level 85 gives 42 and 43. Without a mask every entry is
    // the level, so the lookup below may use index 0.
    alpha[m] = !mask ? level : invert ? level - scaled : scaled;
  }
  for (int y = 0; y < KIMHeight(destination); ++y) {
    BYTE* out = StoredRow(destination, y);
    const BYTE* in = StoredRow(source, y);
    const BYTE* weights = mask ? StoredRow(mask, y) : nullptr;
    for (int x = 0; x < KIMWidth(destination); ++x, out += 3, in += 3) {
      const int a = alpha[weights ? weights[3 * x] : 0];
      // Weight 0 keeps the destination byte and 255 copies the source byte exactly. The level must
      // lie in 0 to 255, or the result may not fit a byte.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<BYTE>((in[c] * a + out[c] * (255 - a)) / 255);
    }
  }
}

bool BlurImage(HIMAGE source, HIMAGE destination, double radius) {
  return KimAIPxBlur(source, 0, destination, 0, radius, 0, 0, 0.5, 0.5, nullptr, nullptr) != 0;
}

HIMAGE Fitted24Bits(HIMAGE photo, int width, int height) {
  constexpr WORD kResampleMode = 3;
  HIMAGE picture = At24Bits(photo);
  // The function takes over the photo, so the caller must not use the handle again. It is deleted
  // here whenever the conversion returned another handle, 0 included.
  if (picture != photo) KIMDeleteImage(photo);
  if (!picture || (KIMWidth(picture) == width && KIMHeight(picture) == height)) return picture;
  HIMAGE resized = KIMNewSizeImageEx(picture, width, height, kResampleMode, nullptr);
  KIMDeleteImage(picture);
  return resized;
}
