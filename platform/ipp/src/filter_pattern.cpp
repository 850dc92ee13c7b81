// SPDX-License-Identifier: GPL-3.0-or-later
// Test patterns and neighbourhood filters over regions of one, three or four interleaved
// channels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <type_traits>
#include <vector>

#include "platform/ipp/ippi_filter_pattern.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

template <typename T>
IppStatus CheckTarget(const T* target, int step, IppiSize size, int channels) {
  if (!target) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  const int64_t row_bytes = static_cast<int64_t>(size.width) * channels * static_cast<int64_t>(sizeof(T));
  return step < row_bytes ? ippStsStepErr : ippStsNoErr;
}

template <typename T>
IppStatus CheckFilter(const T* source, int source_step, const T* target, int target_step, IppiSize size,
                      IppiSize mask, IppiPoint anchor, int channels) {
  if (!source) return ippStsNullPtrErr;
  if (const IppStatus status = CheckTarget(target, target_step, size, channels); status != ippStsNoErr) {
    return status;
  }
  if (mask.width <= 0 || mask.height <= 0) return ippStsMaskSizeErr;
  if (anchor.x < 0 || anchor.y < 0 || anchor.x >= mask.width || anchor.y >= mask.height) return ippStsAnchorErr;
  const int64_t row_bytes =
      static_cast<int64_t>(size.width) * channels * static_cast<int64_t>(sizeof(T));
  return source_step < row_bytes ? ippStsStepErr : ippStsNoErr;
}

// A value computed in floating point, stored in the sample type: integers rounded to nearest
// (halves away from zero) and saturated.
template <typename T>
T Store(double value) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(value);
  } else {
    constexpr double kHigh = std::numeric_limits<T>::max();
    if (!(value > 0.0)) return 0;
    if (value >= kHigh) return std::numeric_limits<T>::max();
    return static_cast<T>(std::lround(value));
  }
}

template <typename T>
double FullScale() {
  if constexpr (std::is_floating_point_v<T>) {
    return 1.0;
  } else {
    return std::numeric_limits<T>::max();
  }
}

template <typename T, typename Value>
IppStatus Generate(T* target, int step, IppiSize size, int channels, Value value) {
  if (const IppStatus status = CheckTarget(target, step, size, channels); status != ippStsNoErr) return status;
  for (int y = 0; y < size.height; ++y) {
    T* out = Row(target, step, y);
    for (int x = 0; x < size.width; ++x) {
      const T v = Store<T>(value(x, y));
      for (int c = 0; c < channels; ++c) out[x * channels + c] = v;
    }
  }
  return ippStsNoErr;
}

template <typename T>
IppStatus Jaehne(T* target, int step, IppiSize size, int channels) {
  const double full = FullScale<T>();
  return Generate(target, step, size, channels, [&](int x, int y) {
    const double x2 = x - (size.width - 1) / 2.0;
    const double y2 = y - (size.height - 1) / 2.0;
    const double s = std::sin(0.5 * std::numbers::pi * (x2 * x2 + y2 * y2) / size.height);
    return full * (s + 1.0) / 2.0;
  });
}

template <typename T>
IppStatus Ramp(T* target, int step, IppiSize size, int channels, float offset, float slope, IppiAxis axis) {
  if (axis != ippAxsHorizontal && axis != ippAxsVertical && axis != ippAxsBoth) {
    return target ? ippStsBadArgErr : ippStsNullPtrErr;
  }
  return Generate(target, step, size, channels, [&](int x, int y) {
    const float along = axis == ippAxsHorizontal ? static_cast<float>(x)
                        : axis == ippAxsVertical ? static_cast<float>(y)
                                                 : static_cast<float>(x) * static_cast<float>(y);
    return static_cast<double>(offset + slope * along);
  });
}

// Exact sums: 64-bit integers for integer samples, doubles for floats.
template <typename T>
using Sum = std::conditional_t<std::is_floating_point_v<T>, double, int64_t>;
// The box's running sums: 32 bits hold any 8-bit mask of up to 2^23 pixels.
template <typename T>
using BoxSum = std::conditional_t<sizeof(T) == 1, int32_t, Sum<T>>;

// Box mean through running sums: for each destination row, the column sums of the mask's rows
// across the source span, then a sliding window along them. Only the first `filtered` of the
// `channels` channels are written. Bands of rows run in parallel, each with its own sums, so
// the cost per pixel does not grow with the mask.
template <typename T, typename S = BoxSum<T>>
IppStatus Box(const T* source, int source_step, T* target, int target_step, IppiSize size, IppiSize mask,
              IppiPoint anchor, int channels, int filtered) {
  if (const IppStatus status = CheckFilter(source, source_step, target, target_step, size, mask, anchor, channels);
      status != ippStsNoErr) {
    return status;
  }
  const int span = size.width + mask.width - 1;
  const int64_t count = static_cast<int64_t>(mask.width) * mask.height;
  const auto source_row = [&](int y) { return Row(source, source_step, y - anchor.y) - anchor.x * channels; };
  if constexpr (!std::is_same_v<S, Sum<T>>) {
    if (count >= (int64_t{1} << 23)) {
      return Box<T, Sum<T>>(source, source_step, target, target_step, size, mask, anchor, channels, filtered);
    }
  }
  const int band = std::max(32, 2 * mask.height);
  const int bands = (size.height + band - 1) / band;
#pragma omp parallel for schedule(dynamic, 1) if (bands > 1 && static_cast<int64_t>(size.width) * size.height >= 65536)
  for (int b = 0; b < bands; ++b) {
    std::vector<S> columns(static_cast<size_t>(span) * filtered);
    const auto add_row = [&](int y, int sign) {
      const T* in = source_row(y);
      for (int i = 0; i < span; ++i) {
        for (int c = 0; c < filtered; ++c) columns[i * filtered + c] += sign * static_cast<S>(in[i * channels + c]);
      }
    };
    const int first = b * band, last = std::min(size.height, first + band);
    for (int y = first; y < first + mask.height; ++y) add_row(y, 1);
    for (int y = first; y < last; ++y) {
      if (y > first) {
        add_row(y - 1, -1);
        add_row(y + mask.height - 1, 1);
      }
      T* out = Row(target, target_step, y);
      for (int c = 0; c < filtered; ++c) {
        S window = 0;
        for (int i = 0; i < mask.width; ++i) window += columns[i * filtered + c];
        for (int x = 0; x < size.width; ++x) {
          if (x > 0) window += columns[(x + mask.width - 1) * filtered + c] - columns[(x - 1) * filtered + c];
          if constexpr (std::is_floating_point_v<T>) {
            out[x * channels + c] = static_cast<T>(window / static_cast<double>(count));
          } else {
            out[x * channels + c] = static_cast<T>((2 * static_cast<int64_t>(window) + count) / (2 * count));
          }
        }
      }
    }
  }
  return ippStsNoErr;
}

template <typename T>
IppStatus Convolve(const T* source, int source_step, T* target, int target_step, IppiSize size,
                   const Ipp32s* kernel, IppiSize kernel_size, IppiPoint anchor, int divisor, int channels) {
  if (!kernel) return ippStsNullPtrErr;
  if (const IppStatus status =
          CheckFilter(source, source_step, target, target_step, size, kernel_size, anchor, channels);
      status != ippStsNoErr) {
    return status;
  }
  if (divisor == 0) return ippStsDivisorErr;
  for (int y = 0; y < size.height; ++y) {
    T* out = Row(target, target_step, y);
    for (int x = 0; x < size.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        int64_t sum = 0;
        for (int i = 0; i < kernel_size.height; ++i) {
          const T* in = Row(source, source_step, y + anchor.y - i);
          for (int j = 0; j < kernel_size.width; ++j) {
            sum += int64_t{kernel[i * kernel_size.width + j]} * in[(x + anchor.x - j) * channels + c];
          }
        }
        out[x * channels + c] = Store<T>(static_cast<double>(sum) / divisor);
      }
    }
  }
  return ippStsNoErr;
}

}  // namespace

#define KELVO_IPP_PATTERNS(type, suffix, layout, channels)                                                  \
  IppStatus ippiImageJaehne_##suffix##_##layout(type* pDst, int dstStep, IppiSize roiSize) {                \
    return Jaehne(pDst, dstStep, roiSize, channels);                                                        \
  }                                                                                                         \
  IppStatus ippiImageRamp_##suffix##_##layout(type* pDst, int dstStep, IppiSize roiSize, float offset,      \
                                              float slope, IppiAxis axis) {                                 \
    return Ramp(pDst, dstStep, roiSize, channels, offset, slope, axis);                                     \
  }
KELVO_IPP_PATTERNS(Ipp8u, 8u, C1R, 1)
KELVO_IPP_PATTERNS(Ipp8u, 8u, C3R, 3)
KELVO_IPP_PATTERNS(Ipp16u, 16u, C1R, 1)
KELVO_IPP_PATTERNS(Ipp16u, 16u, C3R, 3)
KELVO_IPP_PATTERNS(Ipp32f, 32f, C1R, 1)
KELVO_IPP_PATTERNS(Ipp32f, 32f, C4R, 4)

#define KELVO_IPP_BOX(type, suffix, layout, channels, filtered)                                            \
  IppStatus ippiFilterBox_##suffix##_##layout(const type* pSrc, int srcStep, type* pDst, int dstStep,      \
                                              IppiSize dstRoiSize, IppiSize maskSize, IppiPoint anchor) {  \
    return Box(pSrc, srcStep, pDst, dstStep, dstRoiSize, maskSize, anchor, channels, filtered);            \
  }
KELVO_IPP_BOX(Ipp8u, 8u, C1R, 1, 1)
KELVO_IPP_BOX(Ipp8u, 8u, C3R, 3, 3)
KELVO_IPP_BOX(Ipp8u, 8u, C4R, 4, 4)
KELVO_IPP_BOX(Ipp8u, 8u, AC4R, 4, 3)
KELVO_IPP_BOX(Ipp16u, 16u, C1R, 1, 1)
KELVO_IPP_BOX(Ipp16u, 16u, C3R, 3, 3)
KELVO_IPP_BOX(Ipp16u, 16u, C4R, 4, 4)
KELVO_IPP_BOX(Ipp16u, 16u, AC4R, 4, 3)
KELVO_IPP_BOX(Ipp32f, 32f, C1R, 1, 1)
KELVO_IPP_BOX(Ipp32f, 32f, AC4R, 4, 3)

#define KELVO_IPP_FILTER(type, suffix, layout, channels)                                                   \
  IppStatus ippiFilter_##suffix##_##layout(const type* pSrc, int srcStep, type* pDst, int dstStep,         \
                                           IppiSize dstRoiSize, const Ipp32s* pKernel, IppiSize kernelSize, \
                                           IppiPoint anchor, int divisor) {                                \
    return Convolve(pSrc, srcStep, pDst, dstStep, dstRoiSize, pKernel, kernelSize, anchor, divisor, channels); \
  }
KELVO_IPP_FILTER(Ipp8u, 8u, C1R, 1)
KELVO_IPP_FILTER(Ipp8u, 8u, C3R, 3)
KELVO_IPP_FILTER(Ipp16u, 16u, C1R, 1)
KELVO_IPP_FILTER(Ipp16u, 16u, C3R, 3)

namespace {
constexpr Ipp32s kSharpenKernel[9] = {-1, -1, -1, -1, 16, -1, -1, -1, -1};
}  // namespace

IppStatus ippiFilterSharpen_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize) {
  return Convolve(pSrc, srcStep, pDst, dstStep, dstRoiSize, kSharpenKernel, {3, 3}, {1, 1}, 8, 1);
}

IppStatus ippiFilterSharpen_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize) {
  return Convolve(pSrc, srcStep, pDst, dstStep, dstRoiSize, kSharpenKernel, {3, 3}, {1, 1}, 8, 3);
}
