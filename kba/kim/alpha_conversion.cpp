// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of one-channel transparency masks between 16 and 8 bits per pixel.
#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_settings.h"

namespace {

// The rows of a mask as the conversion walks them: bottom-up, each with its own stride.
struct MaskRows {
  BYTE* bits;
  int stride;
  int bits_per_pixel;
};

MaskRows RowsOf(HIMAGE image) { return {KIMGetBits(image), KIMGetScanBytes(image), KIMbpp(image)}; }

// 16-bit little-endian samples to their high bytes.
void NarrowRows(const MaskRows& source, const MaskRows& target, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const BYTE* in = source.bits + static_cast<ptrdiff_t>(y) * source.stride;
    BYTE* out = target.bits + static_cast<ptrdiff_t>(y) * target.stride;
    for (int x = 0; x < width; ++x) out[x] = in[2 * x + 1];
  }
}

// 8-bit samples to 16 bits, value x 257, little-endian.
void WidenRows(const MaskRows& source, const MaskRows& target, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const BYTE* in = source.bits + static_cast<ptrdiff_t>(y) * source.stride;
    BYTE* out = target.bits + static_cast<ptrdiff_t>(y) * target.stride;
    for (int x = 0; x < width; ++x) {
      out[2 * x] = in[x];
      out[2 * x + 1] = in[x];
    }
  }
}

}  // namespace

int KimConvertAlpha(HIMAGE source, HIMAGE target) {
  const int width = KIMWidth(source);
  const int height = KIMHeight(source);
  if (!width || !height || width != KIMWidth(target) || height != KIMHeight(target)) return 0;
  const MaskRows in = RowsOf(source);
  const MaskRows out = RowsOf(target);
  // An image without pixels (metadata only) has nothing to convert.
  if (!in.bits || !out.bits) return 0;
  if (out.bits_per_pixel == 8) KimInitAlphaPalette(target);
  if (in.bits_per_pixel == 16 && out.bits_per_pixel == 8) {
    NarrowRows(in, out, width, height);
    return 1;
  }
  if (in.bits_per_pixel == 8 && out.bits_per_pixel == 16) {
    WidenRows(in, out, width, height);
    return 1;
  }
  return 0;
}
