// SPDX-License-Identifier: GPL-3.0-or-later
// The adaptive local-mean threshold: a window sum of luminance slides along each row.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/kim/image_layout.h"
#include "kba/kim_fills.h"

namespace {

// Turns an image black and white by comparing each pixel's luminance with the mean of the square
// window around it, less an offset. The luminance of the whole source is gathered into one plane
// first, and the windows read that plane alone, so pixels already written never affect a later
// mean. Progress is reported at the start, every 100 rows and at the end.
constexpr int kRowsPerStep = 100;

// A coordinate outside 0..n-1 mirrored once (-i below, 2n-i-1 above) and, for windows wider
// than the image, held inside it.
int Mirror(int64_t i, int n) {
  // With n = 5, -2 becomes 2, 5 becomes 4 and 6 becomes 3. With n = 3, -7 becomes 7, then -2, and
  // the clamp makes it 0.
  if (i < 0) i = -i;
  if (i >= n) i = 2 * static_cast<int64_t>(n) - i - 1;
  return static_cast<int>(std::clamp<int64_t>(i, 0, n - 1));
}

// The weights add up to 32768, which the shift divides out, so a grey keeps its value. Even three
// 16-bit maxima stay within 32 bits.
uint32_t Luminance(uint32_t red, uint32_t green, uint32_t blue) {
  return (19234u * green + 9798u * red + 3736u * blue) >> 15;
}

// The luminance of every pixel, row by row from the bottom of memory.
std::vector<uint32_t> LuminancePlane(HIMAGE image, int width, int height, bool wide) {
  std::vector<uint32_t> plane(static_cast<size_t>(width) * height);
  const BYTE* bits = KIMGetBits(image);
  const int64_t stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = bits + y * stride;
    for (int x = 0; x < width; ++x) {
      uint16_t c[3];
      if (wide) {
        std::memcpy(c, row + 6 * x, 6);
      } else {
        for (int i = 0; i < 3; ++i) c[i] = row[3 * x + i];
      }
      plane[static_cast<size_t>(y) * width + x] = Luminance(c[2], c[1], c[0]);
    }
  }
  return plane;
}

void WritePixel(BYTE* row, int x, bool wide, bool white) {
  if (wide) {
    const uint16_t value = white ? 0xFFFF : 0;
    for (int i = 0; i < 3; ++i) std::memcpy(row + 6 * x + 2 * i, &value, 2);
  } else {
    std::memset(row + 3 * x, white ? 0xFF : 0, 3);
  }
}

}  // namespace

int KIMThreshold(HIMAGE source, HIMAGE destination, unsigned offset, unsigned radius,
                 KimProgressCallbackEx progress, void* user) {
  const int bits = KIMbpp(source);
  const int width = KIMWidth(source), height = KIMHeight(source);
  if (!source || !destination || bits != KIMbpp(destination) || width != KIMWidth(destination) ||
      height != KIMHeight(destination) || bits == 0) {
    return 0;
  }
  const int range = height / kRowsPerStep;
  if (progress) progress(user, 1, 0, range);
  if (bits == 24 || bits == 48) {
    const bool wide = bits == 48;
    const std::vector<uint32_t> lum = LuminancePlane(source, width, height, wide);
    // The offset is given on the 8-bit scale, so 10 means 2560 for 16-bit channels.
    const uint64_t limit = wide ? uint64_t{offset} * 256 : offset;
    const int64_t r = radius;
    const uint64_t count = static_cast<uint64_t>(2 * r + 1) * (2 * r + 1);
    BYTE* out = KIMGetBits(destination);
    const int64_t stride = KIMGetScanBytes(destination);
    auto at = [&](int64_t x, int64_t y) { return uint64_t{lum[static_cast<size_t>(Mirror(y, height)) * width + Mirror(x, width)]}; };
    auto column = [&](int64_t x, int64_t y) {
      uint64_t sum = 0;
      for (int64_t dy = -r; dy <= r; ++dy) sum += at(x, y + dy);
      return sum;
    };
    for (int y = 0; y < height; ++y) {
      uint64_t sum = 0;
      for (int64_t x = -r; x <= r; ++x) sum += column(x, y);
      BYTE* row = out + y * stride;
      for (int x = 0; x < width; ++x) {
        const uint64_t mean = sum / count;
        const uint64_t own = lum[static_cast<size_t>(y) * width + x];
        // The test mean >= limit keeps the unsigned subtraction from wrapping; where the mean is
        // below the limit the pixel turns black.
        WritePixel(row, x, wide, mean >= limit && own > mean - limit);
        // Moves the window to x + 1 at the cost of two columns instead of a full square. With r =
        // 1, going from x = 4 to 5 adds column 6 and drops column 3.
        sum += column(x + r + 1, y);
        sum -= column(x - r, y);
      }
      if (progress && y % kRowsPerStep == 0 && progress(user, 0, 0, 0) < 0) return 1;
    }
  }
  if (progress) progress(user, range, 0, 0);
  return 1;
}
