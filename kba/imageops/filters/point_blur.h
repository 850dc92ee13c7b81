// SPDX-License-Identifier: GPL-3.0-or-later
// What the line, spin and zoom blurs share: every pixel becomes the mean of itself and the points
// its blur gathers for it, points outside the picture left out. Without a mask the mean is the
// integer sum over the count, truncated; with one (8 bits, the source's size) each point weighs
// its mask value / 255, the result is rounded to nearest even, and a pixel under 0 keeps the
// source's values. Rows run in parallel, one at a time, with progress every 64 rows begun.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim_codecs.h"

namespace point_blur {

template <typename T>
struct Pictures {
  const T* source;
  T* destination;
  const BYTE* mask;
  int64_t rowSamples, maskStride;
  int width, height, channels;

  bool Inside(int column, int row) const { return column >= 0 && column < width && row >= 0 && row < height; }
  const T* At(int column, int row) const { return source + row * rowSamples + int64_t{column} * channels; }
};

template <typename T>
Pictures<T> PicturesOf(HIMAGE source, HIMAGE mask, HIMAGE destination, int channels) {
  return {reinterpret_cast<const T*>(KIMGetBits(source)),
          reinterpret_cast<T*>(KIMGetBits(destination)),
          mask ? KIMGetBits(mask) : nullptr,
          KIMGetScanBytes(source) / static_cast<int64_t>(sizeof(T)),
          mask ? int64_t{KIMGetScanBytes(mask)} : 0,
          KIMWidth(source),
          KIMHeight(source),
          channels};
}

// The plain mean of one pixel's points: 64-bit sums, so no line is too long for them.
template <typename T, int kChannels>
class PlainMean {
 public:
  PlainMean(const Pictures<T>& p, int x, int y) : p_(p) { Add(x, y); }
  void Add(int column, int row) {
    if (!p_.Inside(column, row)) return;
    const T* sample = p_.At(column, row);
    for (int ch = 0; ch < kChannels; ++ch) sums_[ch] += sample[ch];
    ++count_;
  }
  void Store(T* out) const {
    for (int ch = 0; ch < kChannels; ++ch) out[ch] = static_cast<T>(sums_[ch] / count_);
  }

 private:
  const Pictures<T>& p_;
  int64_t sums_[kChannels] = {};
  int64_t count_ = 0;
};

// The mean of one pixel's points weighted by the mask; the pixel's own weight is above 0.
template <typename T, int kChannels>
class WeightedMean {
 public:
  WeightedMean(const Pictures<T>& p, int x, int y) : p_(p) { Add(x, y); }
  static double Weight(const Pictures<T>& p, int column, int row) {
    return p.mask[row * p.maskStride + column] / 255.0;
  }
  void Add(int column, int row) {
    if (!p_.Inside(column, row)) return;
    const double w = Weight(p_, column, row);
    const T* sample = p_.At(column, row);
    for (int ch = 0; ch < kChannels; ++ch) sums_[ch] += w * sample[ch];
    weights_ += w;
  }
  void Store(T* out) const {
    const double top = std::numeric_limits<T>::max();
    for (int ch = 0; ch < kChannels; ++ch) {
      out[ch] = static_cast<T>(std::clamp(std::nearbyint(sums_[ch] / weights_), 0.0, top));
    }
  }

 private:
  const Pictures<T>& p_;
  double sums_[kChannels] = {};
  double weights_ = 0;
};

// Adds the point nearest to (column, row), ties to even; positions far outside, or not numbers,
// are left out before they are turned into integers.
template <typename Mean>
void AddNearest(Mean& mean, double column, double row) {
  column = std::nearbyint(column);
  row = std::nearbyint(row);
  if (std::fabs(column) < 1e9 && std::fabs(row) < 1e9) mean.Add(static_cast<int>(column), static_cast<int>(row));
}

// One row: `gather(x, y, mean)` adds the points of pixel (x, y) to the mean.
template <typename T, int kChannels, typename Gather>
void BlurRow(const Pictures<T>& p, int y, const Gather& gather) {
  for (int x = 0; x < p.width; ++x) {
    T* out = p.destination + y * p.rowSamples + int64_t{x} * kChannels;
    if (!p.mask) {
      PlainMean<T, kChannels> mean(p, x, y);
      gather(x, y, mean);
      mean.Store(out);
    } else if (WeightedMean<T, kChannels>::Weight(p, x, y) <= 0) {
      std::copy_n(p.At(x, y), kChannels, out);
    } else {
      WeightedMean<T, kChannels> mean(p, x, y);
      gather(x, y, mean);
      mean.Store(out);
    }
  }
}

// The rows in parallel, handed out one at a time. Every 64 rows begun the callback hears the
// count and the height; once it answers below 0 no further row is begun. False when stopped.
template <typename T, int kChannels, typename Gather>
bool BlurRows(const Pictures<T>& p, const Gather& gather, KimProgressCallback progress, void* user) {
  std::atomic<int> begun{0};
  std::atomic<bool> stopped{false};
#pragma omp parallel for schedule(dynamic, 1)
  for (int y = 0; y < p.height; ++y) {
    if (stopped.load()) continue;
    if (progress) {
      const int count = begun.fetch_add(1);
      if (count % 64 == 0 && progress(count, p.height, user) < 0) stopped.store(true);
      if (stopped.load()) continue;
    }
    BlurRow<T, kChannels>(p, y, gather);
  }
  return !stopped.load();
}

// Checks source, mask and destination (same size; 8, 16, 24 or 48 bits; a mask of 8 bits), reads
// from a copy when blurring in place, and answers `blur.template operator()<T, kChannels>(from)`
// for the depth's sample type and channels. 0 for refused images or no memory, nothing written.
template <typename Blur>
int Launch(HIMAGE source, HIMAGE mask, HIMAGE destination, const Blur& blur) {
  if (!source || !destination) return 0;
  const int bits = KIMbpp(source);
  if (KIMbpp(destination) != bits || KIMWidth(destination) != KIMWidth(source) ||
      KIMHeight(destination) != KIMHeight(source)) {
    return 0;
  }
  if (mask && (KIMbpp(mask) != 8 || KIMWidth(mask) != KIMWidth(source) || KIMHeight(mask) != KIMHeight(source))) {
    return 0;
  }
  if (bits != 8 && bits != 16 && bits != 24 && bits != 48) return 0;
  try {
    // Blurring in place reads the source from a copy, so no pixel sees its neighbours' results.
    const KimImageRef copy(source == destination ? KimCreateImageFromEx(source, 1) : 0);
    if (source == destination && !copy) return 0;
    const HIMAGE from = copy ? copy.Get() : source;
    switch (bits) {
      case 8: return blur.template operator()<uint8_t, 1>(from);
      case 16: return blur.template operator()<uint16_t, 1>(from);
      case 24: return blur.template operator()<uint8_t, 3>(from);
      default: return blur.template operator()<uint16_t, 3>(from);
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace point_blur
