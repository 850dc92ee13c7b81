// SPDX-License-Identifier: GPL-3.0-or-later
// The colour of one pixel of a picture.
#include "kdrk/preview/pixel_color.h"

#include <cstdint>
#include <cstring>

namespace kdrk {

COLORREF PixelColor(HIMAGE image, int x, int y) {
  if (!image) return 0;
  const int width = KIMWidth(image), height = KIMHeight(image), depth = KIMbpp(image);
  if (x < 0 || y < 0 || x >= width || y >= height || (depth != 24 && depth != 48)) return 0;
  // The rows are stored bottom-up, each pixel blue, green, red.
  const BYTE* pixel = KIMGetBits(image) + static_cast<size_t>(height - 1 - y) * KIMGetScanBytes(image) +
                      static_cast<size_t>(x) * (depth / 8);
  if (depth == 24) return RGB(pixel[2], pixel[1], pixel[0]);
  uint16_t channel[3];
  std::memcpy(channel, pixel, sizeof channel);
  return RGB(channel[2] >> 8, channel[1] >> 8, channel[0] >> 8);
}

}  // namespace kdrk
