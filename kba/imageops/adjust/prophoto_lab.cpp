// SPDX-License-Identifier: GPL-3.0-or-later
// Linear ProPhoto RGB words to the 16-bit Lab encoding and back, row by row on all threads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kba/imageops/filters/filter_frame.h"
#include "kba/kim_prophoto_lab.h"

namespace {

// Truncated toward zero and limited to a word; not-a-number gives 0.
uint16_t ToWord(double value) {
  if (!(value > 0)) return 0;
  return static_cast<uint16_t>(std::min(std::trunc(value), 65535.0));
}

// Both images must be 48-bit, equal in size and have their bits in memory; otherwise the
// conversions return without writing.
bool Pair(HIMAGE source, HIMAGE destination) {
  return source && destination && KIMbpp(source) == 48 && KIMbpp(destination) == 48 &&
         KIMWidth(source) == KIMWidth(destination) && KIMHeight(source) == KIMHeight(destination) &&
         KIMGetBits(source) && KIMGetBits(destination);
}

// convert(in, out) on the three words of every pixel; each pixel is read whole before written.
template <typename Convert>
void ForEachPixel(HIMAGE source, HIMAGE destination, Convert convert) {
  const int width = KIMWidth(source), height = KIMHeight(source);
  // The row sizes are kept apart because the two images may differ in them, and in 64 bits so that
  // y * from cannot overflow an int.
  const int64_t from = KIMGetScanBytes(source), to = KIMGetScanBytes(destination);
#pragma omp parallel for schedule(dynamic, 1)
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const uint16_t*>(KIMGetBits(source) + y * from);
    auto* out = reinterpret_cast<uint16_t*>(KIMGetBits(destination) + y * to);
    for (int x = 0; x < width; ++x) {
      // The copy lets source and destination be the same image, since convert writes its first
      // word before it has computed the others.
      const uint16_t pixel[3] = {in[3 * x], in[3 * x + 1], in[3 * x + 2]};
      convert(pixel, out + 3 * x);
    }
  }
}

double Linear(double v) { return v > 0.2068927064827586 ? v * v * v : (v - 0.13793103448275862) / 7.787; }

}  // namespace

void KimAIPLinearProPhotoRGB2LAB(HIMAGE source, HIMAGE destination) {
  GuardedFilter([&] {
    if (!Pair(source, destination)) return;
    // Filled once before the parallel pass and only read in it, with an entry for every value
    // ToWord can return, so no index needs checking.
    std::vector<float> cubeRoot(65536);
    for (int i = 0; i < 65536; ++i) {
      const float t = static_cast<float>(i) / 65535.0f;
      cubeRoot[i] = t > 0.008856f ? std::pow(t, 0.33333334f) : 7.787f * t + 0.13793103f;
    }
    ForEachPixel(source, destination, [&](const uint16_t* bgr, uint16_t* lab) {
      const double b = bgr[0], g = bgr[1], r = bgr[2];
      const double fx = cubeRoot[ToWord(r * 0.7976749 + g * 0.1351917 + b * 0.0313534)];
      const double fy = cubeRoot[ToWord(r * 0.2880402 + g * 0.7118741 + b * 0.0000857)];
      const double fz = cubeRoot[ToWord(b * 0.82521)];
      // Lightness is stored in steps of 1/512: fy = 0.5 gives L = 42, stored as 21504.
      lab[0] = ToWord((116 * fy - 16) * 512);
      // The colour axes are stored in steps of 1/128 around 32768, so negative values fit in a
      // word: fx - fy = 0.02 gives 10, stored as 34048.
      lab[1] = ToWord((fx - fy) * 500 * 128 + 32768);
      lab[2] = ToWord((fy - fz) * 200 * 128 + 32768);
    });
  });
}

void KimAIPLAB2LinearProPhotoRGB(HIMAGE source, HIMAGE destination) {
  GuardedFilter([&] {
    if (!Pair(source, destination)) return;
    ForEachPixel(source, destination, [](const uint16_t* lab, uint16_t* bgr) {
      const double fy = (lab[0] / 512.0 + 16) / 116;
      // 0.002 and 0.005 are 1/500 and 1/200, the inverse of the forward factors: 34048 gives back
      // 0.02.
      const double fx = fy + (lab[1] - 32768) / 128.0 * 0.002;
      const double fz = fy - (lab[2] - 32768) / 128.0 * 0.005;
      const double x = Linear(fx) * 65535, y = Linear(fy) * 65535, z = Linear(fz) * 65535;
      // These weights invert the forward matrix (0.82521 * 1.2118128 is about 1). Colours outside
      // the RGB range are cut to 0 or 65535 by ToWord, so they do not survive a round trip.
      bgr[2] = ToWord(1.3459433 * x - 0.2556075 * y - 0.0511118 * z);
      bgr[1] = ToWord(-0.5445989 * x + 1.5081673 * y + 0.0205351 * z);
      bgr[0] = ToWord(1.2118128 * z);
    });
  });
}
