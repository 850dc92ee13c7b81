// SPDX-License-Identifier: GPL-3.0-or-later
// A 3 x 3 sharpening kernel: centre 1 + strength, each neighbour -strength / 8.
#include "kba/imageops/sharpen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "platform/win/types.h"

namespace {

void Sharpen(BYTE* pixels, int width, int height, int channels, size_t stride, double strength) {
  // The loop writes into the same buffer it reads from, so neighbours must come from this copy;
  // without it the row above and the pixel to the left would already be sharpened when they are
  // summed.
  const std::vector<BYTE> source(pixels, pixels + stride * height);
  for (int y = 0; y < height; ++y) {
    BYTE* out = pixels + stride * y;
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          const BYTE* row = source.data() + stride * std::clamp(y + dy, 0, height - 1);
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) neighbours += row[std::clamp(x + dx, 0, width - 1) * channels + c];
          }
        }
        const int centre = source[stride * y + x * channels + c];
        // With strength 0.5, a centre of 100 and neighbours summing to 720 (mean 90), the result
        // is 100 + 0.5 * 10 = 105.
        const double value = centre + strength * (centre - neighbours / 8.0);
        out[x * channels + c] = static_cast<BYTE>(std::clamp(std::lround(value), 0L, 255L));
      }
    }
  }
}

}  // namespace

int KimAIPSharpen(HIMAGE image, double strength, int, double, KimProgressCallback, void*) {
  if (strength == 0.0) return 0;
  const int bits = KIMbpp(image);
  BYTE* pixels = KIMGetBits(image);
  if (!pixels || (bits != 8 && bits != 24 && bits != 32)) return 0;
  // The only allocation is the copy made before the first write, so running out of memory returns
  // 0 with the pixels unchanged.
  try {
    Sharpen(pixels, KIMWidth(image), KIMHeight(image), bits / 8, static_cast<size_t>(KIMGetScanBytes(image)), strength);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}
