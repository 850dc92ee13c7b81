// SPDX-License-Identifier: GPL-3.0-or-later
// The resize works on strips of destination columns: for every source row the horizontal taps
// of the strip's columns give a column buffer of the source height (rounded to the channel
// depth, as a per-column working buffer would hold it), then the vertical taps of every
// destination row read that buffer. Each output is the same sum, in the same order, as a walk
// one destination column at a time; strips run in parallel.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_resample.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kStripColumns = 64;

struct Kernel {
  double (*weight)(double);
  float support;
};

double Box(double x) { return x > -0.5 && x <= 0.5 ? 1.0 : 0.0; }
double Hermite(double x) {
  x = std::fabs(x);
  return x < 1 ? (2 * x - 3) * x * x + 1 : 0.0;
}
double Triangle(double x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0.0;
}
double Bell(double x) {
  x = std::fabs(x);
  if (x < 0.5) return 0.75 - x * x;
  return x < 1.5 ? 0.5 * (x - 1.5) * (x - 1.5) : 0.0;
}
double BSpline(double x) {
  x = std::fabs(x);
  if (x < 1) return 0.5 * x * x * x - x * x + 2.0 / 3.0;
  return x < 2 ? (2 - x) * (2 - x) * (2 - x) / 6 : 0.0;
}
double Mitchell(double x) {
  x = std::fabs(x);
  if (x < 1) return (7 * x * x * x - 12 * x * x + 16.0 / 3.0) / 6;
  return x < 2 ? (-(7.0 / 3.0) * x * x * x + 12 * x * x - 20 * x + 32.0 / 3.0) / 6 : 0.0;
}
template <int kLobes>
double Lanczos(double x) {
  if (x == 0) return 1.0;
  x = std::fabs(x);
  if (x >= kLobes) return 0.0;
  return kLobes / (kPi * kPi) * std::sin(kPi * x) * std::sin(kPi * x / kLobes) / (x * x);
}

Kernel KernelOf(int mode) {
  switch (mode) {
    case 10:
      return {Box, 0.5f};
    case 11:
      return {Hermite, 1.0f};
    case 12:
      return {Triangle, 1.0f};
    case 13:
      return {Bell, 1.5f};
    case 14:
      return {BSpline, 2.0f};
    case 16:
      return {Lanczos<3>, 3.0f};
    case 17:
      return {Lanczos<4>, 4.0f};
    case 18:
      return {Lanczos<5>, 5.0f};
    case 19:
      return {Lanczos<6>, 6.0f};
    default:
      return {Mitchell, 2.0f};
  }
}

// How the table is sampled and how three-channel sums are formed: the plain form, or the form
// with double-precision arguments and single-precision sums.
struct Variant {
  bool double_arguments;
  bool single_sums;
};

struct Tap {
  int32_t position;
  float weight;
};

// The taps of every destination index along one axis, `width` slots each.
struct TapLists {
  int width = 0;
  std::vector<Tap> taps;
  std::vector<int32_t> counts;
  const Tap* Of(int i) const { return taps.data() + static_cast<size_t>(i) * width; }
};

class ListBuilder {
 public:
  ListBuilder(const Kernel& kernel, const Variant& variant) : support_(kernel.support), variant_(variant) {
    const int count = static_cast<int>(kernel.support * 1000 + 0.5);
    table_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const double argument =
          variant.double_arguments ? i * 0.001 : static_cast<double>(static_cast<float>(i) / 1000.0f);
      table_[i] = static_cast<float>(kernel.weight(argument));
    }
  }

  int Width() const { return static_cast<int>(2 * support_ + 1); }

  TapLists Build(int destination, float ratio, int n) const {
    TapLists lists;
    lists.width = Width();
    lists.taps.resize(static_cast<size_t>(destination) * lists.width);
    lists.counts.resize(static_cast<size_t>(destination));
    for (int i = 0; i < destination; ++i) {
      Tap* taps = lists.taps.data() + static_cast<size_t>(i) * lists.width;
      lists.counts[i] = List(i, ratio, n, taps);
    }
    return lists;
  }

 private:
  // With the Lanczos kernels the last weight is one less the others, so that every list, of
  // rows as of columns, adds up to one and flat areas keep their level.
  int List(int i, float ratio, int n, Tap* taps) const {
    const float centre = static_cast<float>(i) * ratio;
    const int lo = static_cast<int>(std::ceil(centre - support_));
    const int hi = static_cast<int>(std::floor(centre + support_));
    int count = 0;
    for (int k = lo; k <= hi && count < Width(); ++k) {
      taps[count++] = Tap{Mirror(k, n), Weight(centre, k)};
    }
    if (support_ >= 3.0f && count > 0) {
      float last = 1.0f;
      for (int t = 0; t < count - 1; ++t) last -= taps[t].weight;
      taps[count - 1].weight = last;
    }
    return count;
  }

  // The table entry of a tap: the distance rounded to a thousandth, ties to even; a tap after
  // the centre reads the entry one step nearer.
  float Weight(float centre, int k) const {
    const double scaled = variant_.double_arguments ? (static_cast<double>(centre) - k) * 1000.0
                                                    : static_cast<double>((centre - static_cast<float>(k)) * 1000.0f);
    const long v = std::lrint(scaled);
    const long index = v >= 0 ? v : -v - 1;
    return index < static_cast<long>(table_.size()) ? table_[index] : 0.0f;
  }

  // Positions beyond the edges mirror back: about the first pixel below, about the outer
  // border above; a picture one pixel across keeps its only pixel.
  static int32_t Mirror(int k, int n) {
    const int position = k < 0 ? -k : k >= n ? 2 * n - k - 1 : k;
    return std::clamp(position, 0, n - 1);
  }

  float support_;
  Variant variant_;
  std::vector<float> table_;
};

template <typename Sample>
Sample Quantised(double sum) {
  constexpr double kLargest = sizeof(Sample) == 1 ? 255.0 : 65535.0;
  const double rounded = std::nearbyint(sum);
  return static_cast<Sample>(rounded < 0 ? 0 : rounded > kLargest ? kLargest : rounded);
}

// One output of `channels` samples from the taps over pixels that `at` finds: the first tap's
// pixel when every tap holds it, else the rounded weighted sums (products in single
// precision, added in the sum type).
template <typename Sum, typename Sample, int kChannels, typename At>
void Filter(const Tap* taps, int count, At at, Sample* out) {
  const Sample* first = at(taps[0].position);
  bool flat = true;
  for (int t = 1; t < count && flat; ++t)
    flat = std::memcmp(at(taps[t].position), first, sizeof(Sample) * kChannels) == 0;
  if (flat) {
    std::memcpy(out, first, sizeof(Sample) * kChannels);
    return;
  }
  Sum sums[kChannels] = {};
  for (int t = 0; t < count; ++t) {
    const Sample* pixel = at(taps[t].position);
    for (int c = 0; c < kChannels; ++c) sums[c] += static_cast<Sum>(static_cast<float>(pixel[c]) * taps[t].weight);
  }
  for (int c = 0; c < kChannels; ++c) out[c] = Quantised<Sample>(sums[c]);
}

struct Planes {
  const BYTE* source;
  int64_t source_stride;
  int source_width;
  int source_height;
  BYTE* destination;
  int64_t destination_stride;
  int destination_width;
  int destination_height;
};

// The resize of one depth pair: `Sample` and `kChannels` of the source; `kExpand` stores grey
// into three channels.
template <typename Sum, typename Sample, int kChannels, bool kExpand>
void Resample(const Planes& p, const TapLists& columns, const TapLists& rows) {
  const int strips = (p.destination_width + kStripColumns - 1) / kStripColumns;
#pragma omp parallel
  {
    std::vector<Sample> buffer(static_cast<size_t>(p.source_height) * kStripColumns * kChannels);
#pragma omp for schedule(dynamic)
    for (int strip = 0; strip < strips; ++strip) {
      const int x0 = strip * kStripColumns, x1 = std::min(x0 + kStripColumns, p.destination_width);
      const int width = x1 - x0;
      for (int r = 0; r < p.source_height; ++r) {
        const auto* row = reinterpret_cast<const Sample*>(p.source + r * p.source_stride);
        const auto at = [row](int32_t x) { return row + static_cast<size_t>(x) * kChannels; };
        Sample* out = buffer.data() + static_cast<size_t>(r) * width * kChannels;
        for (int i = x0; i < x1; ++i) {
          Filter<Sum, Sample, kChannels>(columns.Of(i), columns.counts[i], at, out + (i - x0) * kChannels);
        }
      }
      for (int j = 0; j < p.destination_height; ++j) {
        BYTE* target = p.destination + j * p.destination_stride;
        for (int i = x0; i < x1; ++i) {
          const Sample* column = buffer.data() + static_cast<size_t>(i - x0) * kChannels;
          const auto at = [column, width](int32_t y) { return column + static_cast<size_t>(y) * width * kChannels; };
          Sample value[kChannels];
          Filter<Sum, Sample, kChannels>(rows.Of(j), rows.counts[j], at, value);
          auto* pixel = reinterpret_cast<Sample*>(target) + static_cast<size_t>(i) * (kExpand ? 3 : kChannels);
          if constexpr (kExpand) {
            pixel[0] = pixel[1] = pixel[2] = value[0];
          } else {
            std::memcpy(pixel, value, sizeof(value));
          }
        }
      }
    }
  }
}

// The scale along one axis: the first and last samples meet, or plain n / m for a side of 1.
float Ratio(int source, int destination) {
  if (source == 1 || destination == 1) return static_cast<float>(source) / static_cast<float>(destination);
  return static_cast<float>(source - 1) / static_cast<float>(destination - 1);
}

bool AcceptedPair(int from, int to) {
  return (from == to && (from == 8 || from == 16 || from == 24 || from == 48)) || (from == 8 && to == 24);
}

template <typename Sum>
void ResampleDepth(int from, int to, const Planes& planes, const TapLists& columns, const TapLists& rows) {
  if (from == 8 && to == 24) return Resample<Sum, uint8_t, 1, true>(planes, columns, rows);
  switch (from) {
    case 8:
      return Resample<Sum, uint8_t, 1, false>(planes, columns, rows);
    case 16:
      return Resample<Sum, uint16_t, 1, false>(planes, columns, rows);
    case 24:
      return Resample<Sum, uint8_t, 3, false>(planes, columns, rows);
    default:
      return Resample<Sum, uint16_t, 3, false>(planes, columns, rows);
  }
}

int ResizeInto(HIMAGE source, HIMAGE destination, int mode, const Variant& variant) try {
  const int from = KIMbpp(source), to = KIMbpp(destination);
  const BYTE* source_bits = KIMGetBits(source);
  BYTE* destination_bits = KIMGetBits(destination);
  if (!source_bits || !destination_bits || !AcceptedPair(from, to)) return 0;
  const Planes planes{source_bits,      KIMGetScanBytes(source),      KIMWidth(source),      KIMHeight(source),
                      destination_bits, KIMGetScanBytes(destination), KIMWidth(destination), KIMHeight(destination)};
  if (planes.source_width <= 0 || planes.source_height <= 0 || planes.destination_width <= 0 ||
      planes.destination_height <= 0) {
    return 0;
  }
  if (from == to && planes.source_width == planes.destination_width &&
      planes.source_height == planes.destination_height && planes.source_stride == planes.destination_stride) {
    std::memcpy(destination_bits, source_bits, static_cast<size_t>(planes.source_stride) * planes.source_height);
    return 1;
  }
  Kernel kernel = KernelOf(mode);
  if (kernel.support >= static_cast<float>(planes.source_width) ||
      kernel.support >= static_cast<float>(planes.source_height)) {
    kernel = KernelOf(12);
  }
  const ListBuilder builder(kernel, variant);
  const TapLists columns = builder.Build(planes.destination_width, Ratio(planes.source_width, planes.destination_width),
                                         planes.source_width);
  const TapLists rows = builder.Build(planes.destination_height, Ratio(planes.source_height, planes.destination_height),
                                      planes.source_height);
  if (variant.single_sums && (from == 24 || from == 48)) {
    ResampleDepth<float>(from, to, planes, columns, rows);
  } else {
    ResampleDepth<double>(from, to, planes, columns, rows);
  }
  return 1;
} catch (const std::bad_alloc&) {
  return 0;
}

}  // namespace

int J58ResizeImage(HIMAGE source, HIMAGE destination, int mode, KimProgressCallbackEx, void*) {
  return ResizeInto(source, destination, mode, Variant{false, false});
}

HIMAGE J58ResizeImage(HIMAGE source, int width, int height, int mode, KimProgressCallbackEx progress, void* user) {
  if (!KimIsLiveImage(source)) return 0;
  if (width == KIMWidth(source) && height == KIMHeight(source)) return KIMCreateImageFrom(source, 0);
  KimImageRef result(KIMCreateImageFast(width, height, KIMbpp(source) == 48 ? 48 : 24, 0, nullptr));
  if (!result || !J58ResizeImage(source, result.Get(), mode, progress, user)) return 0;
  return result.Detach();
}

int J58ResizeImageSSE(HIMAGE source, HIMAGE destination, int mode, KimProgressCallbackEx, void*) {
  return ResizeInto(source, destination, mode, Variant{true, true});
}
