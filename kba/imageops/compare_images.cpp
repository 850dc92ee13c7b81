// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-distribution difference of two images: per-quadrant histograms of the images
// sampled at a common size.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "kba/image_compare.h"

namespace {

constexpr int kMaxSide = 256;
constexpr int kLevels = 32;

// Per-channel histograms of one quadrant: blue, green, red, kLevels bins each.
using Histogram = std::array<uint32_t, 3 * kLevels>;

// The four quadrant histograms of the image sampled (nearest pixel) at width x height.
std::array<Histogram, 4> QuadrantHistograms(const QIMAGE& image, int width, int height) {
  std::array<Histogram, 4> quadrants{};
  for (int y = 0; y < height; ++y) {
    const int sourceY = static_cast<int>(static_cast<int64_t>(y) * image.height / height);
    const BYTE* row = image.bits + static_cast<int64_t>(sourceY) * image.stride;
    for (int x = 0; x < width; ++x) {
      const BYTE* pixel = row + 3 * (static_cast<int64_t>(x) * image.width / width);
      Histogram& histogram = quadrants[(y * 2 / height) * 2 + x * 2 / width];
      for (int channel = 0; channel < 3; ++channel) ++histogram[channel * kLevels + pixel[channel] * kLevels / 256];
    }
  }
  return quadrants;
}

}  // namespace

float CompareImages(HIMAGE first, HIMAGE second) {
  if (!first || !second || KIMbpp(first) != 24 || KIMbpp(second) != 24) return 1.0f;
  const QIMAGE a = HIMAGE2QIMAGE(first);
  const QIMAGE b = HIMAGE2QIMAGE(second);
  if (!a.bits || !b.bits || a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0) return 1.0f;
  const int width = std::min({a.width, b.width, kMaxSide});
  const int height = std::min({a.height, b.height, kMaxSide});
  const auto histogramsA = QuadrantHistograms(a, width, height);
  const auto histogramsB = QuadrantHistograms(b, width, height);
  double sum = 0;
  for (size_t q = 0; q < 4; ++q) {
    double difference = 0, total = 0;
    for (size_t bin = 0; bin < histogramsA[q].size(); ++bin) {
      difference += std::abs(static_cast<double>(histogramsA[q][bin]) - histogramsB[q][bin]);
      total += static_cast<double>(histogramsA[q][bin]) + histogramsB[q][bin];
    }
    const double share = total > 0 ? difference / total : 0;
    sum += share * share;
  }
  return static_cast<float>(std::clamp(sum / 4, 0.0, 1.0));
}
