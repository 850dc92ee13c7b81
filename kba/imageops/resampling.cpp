// SPDX-License-Identifier: GPL-3.0-or-later
// Separable resampling: each output sample is a weighted sum of source samples along one axis,
// first across the rows, then down the columns.
#include "kba/imageops/resampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "kba/kim.h"
#include "platform/win/types.h"

namespace {

struct Tap {
  int index;
  float weight;
};

// The source samples behind each of `target` output samples taken from `source` samples.
// Shrinking averages the covered interval (partly covered samples by their share); growing
// interpolates between the two nearest sample centres.
std::vector<std::vector<Tap>> AxisWeights(int source, int target) {
  std::vector<std::vector<Tap>> weights(static_cast<size_t>(target));
  const double step = static_cast<double>(source) / target;
  for (int i = 0; i < target; ++i) {
    auto& taps = weights[static_cast<size_t>(i)];
    if (step > 1.0) {
      const double begin = i * step;
      const double end = begin + step;
      for (int s = static_cast<int>(begin); s < source && s < end; ++s) {
        const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
        if (covered > 0) taps.push_back(Tap{s, static_cast<float>(covered / step)});
      }
      continue;
    }
    const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(source - 1));
    const int low = static_cast<int>(centre);
    const int high = std::min(low + 1, source - 1);
    const float fraction = static_cast<float>(centre - low);
    taps.push_back(Tap{low, 1.0f - fraction});
    if (high != low) taps.push_back(Tap{high, fraction});
  }
  return weights;
}

struct Plane {
  int width;
  int height;
  int channels;
  int stride;
  BYTE* bits;
};

Plane PlaneOf(HIMAGE image) {
  return Plane{KIMWidth(image), KIMHeight(image), KIMbpp(image) / 8, KIMGetScanBytes(image), KIMGetBits(image)};
}

void Resample(const Plane& source, const Plane& target) {
  const int channels = source.channels;
  // Across: source rows at the target width, kept as floats for the second pass.
  const auto across = AxisWeights(source.width, target.width);
  const size_t row_samples = static_cast<size_t>(target.width) * channels;
  std::vector<float> rows(row_samples * source.height);
  for (int y = 0; y < source.height; ++y) {
    const BYTE* in = source.bits + static_cast<size_t>(y) * source.stride;
    float* out = rows.data() + row_samples * y;
    for (int x = 0; x < target.width; ++x) {
      for (const Tap& tap : across[static_cast<size_t>(x)]) {
        for (int c = 0; c < channels; ++c) out[x * channels + c] += tap.weight * in[tap.index * channels + c];
      }
    }
  }
  // Down: rows are bottom-up in both images, which keeps the weights symmetric.
  const auto down = AxisWeights(source.height, target.height);
  std::vector<float> sums(row_samples);
  for (int y = 0; y < target.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (const Tap& tap : down[static_cast<size_t>(y)]) {
      const float* in = rows.data() + row_samples * tap.index;
      for (size_t i = 0; i < row_samples; ++i) sums[i] += tap.weight * in[i];
    }
    BYTE* out = target.bits + static_cast<size_t>(y) * target.stride;
    for (size_t i = 0; i < row_samples; ++i) out[i] = static_cast<BYTE>(std::clamp(std::lround(sums[i]), 0L, 255L));
  }
}

bool Resamplable(HIMAGE source, HIMAGE destination, int width, int height) {
  const int bits = KIMbpp(source);
  if (bits != 8 && bits != 24 && bits != 32) return false;
  if (!KIMGetBits(source) || !KIMGetBits(destination) || KIMbpp(destination) != bits) return false;
  return width > 0 && height > 0 && KIMWidth(destination) == width && KIMHeight(destination) == height;
}

}  // namespace

int IPLResize(HIMAGE source, HIMAGE destination, int width, int height, int, int) {
  if (!Resamplable(source, destination, width, height)) return 0;
  try {
    Resample(PlaneOf(source), PlaneOf(destination));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int IPLResizeAlpha(HIMAGE source, HIMAGE destination, int width, int height, int interpolation) {
  if (KIMbpp(source) != 8) return 0;
  return IPLResize(source, destination, width, height, interpolation, 0);
}
