// SPDX-License-Identifier: GPL-3.0-or-later
// Square-pixel resampling as two separable passes per destination row: the column pass sums
// the weighted source rows into 32-bit values across the source region (vector code), the
// row pass sums those values across each destination pixel's taps and rounds once at the
// end. Destination rows are shared out over the processor's cores.
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "platform/ipp/ippi.h"
#include "platform/ipp/src/resize_rows.h"
#include "platform/ipp/src/rows.h"

namespace kp::ipp {
namespace {

// Fixed-point weights of the interpolating filters: 12 fractional bits.
constexpr int32_t kWeightScale = 1 << 12;
// The column pass keeps 8 fractional bits of a fixed-point sum.
constexpr int kColumnShift = 4;
// Workers of the row loop, each with its own column-pass row in the work buffer.
constexpr int kMaxWorkers = 16;
// Rows below this many samples run on the calling thread.
constexpr int64_t kParallelSamples = 1 << 16;

enum class Filter { kNearest, kLinear, kCubic, kArea };

// The source taps of every destination position along one axis: taps of output i are the
// source positions first[i] .. first[i] + count[i] - 1 (region-relative), with integer
// weights from offset[i] that sum to `scale`.
struct Axis {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<int> offset;
  std::vector<int32_t> weights;
  int32_t scale = 1;
  bool whole = false;  // plain weights of whole pixels, summed without fixed-point bits
};

double Triangle(double t) { return std::max(0.0, 1.0 - std::fabs(t)); }

// Catmull-Rom.
double CatmullRom(double t) {
  t = std::fabs(t);
  if (t < 1.0) return (1.5 * t - 2.5) * t * t + 1.0;
  if (t < 2.0) return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
  return 0.0;
}

// Raw weights of one output over source positions low..high (absolute).
void RawTaps(Filter filter, double factor, double shift, int d, int low, int high, std::vector<double>& raw,
             int& first) {
  raw.clear();
  const double centre = (d + 0.5 - shift) / factor - 0.5;
  if (filter == Filter::kNearest) {
    first = std::clamp(static_cast<int>(std::floor(centre + 0.5)), low, high);
    raw.push_back(1.0);
    return;
  }
  if (filter == Filter::kArea) {
    const double begin = (d - shift) / factor;
    const double end = (d + 1 - shift) / factor;
    first = std::clamp(static_cast<int>(std::floor(begin)), low, high);
    const int last = std::clamp(static_cast<int>(std::ceil(end)) - 1, low, high);
    for (int j = first; j <= last; ++j) raw.push_back(std::max(0.0, std::min<double>(j + 1, end) - std::max<double>(j, begin)));
    return;
  }
  const double radius = filter == Filter::kLinear ? 1.0 : 2.0;
  const double widen = std::max(1.0, 1.0 / factor);
  const int from = std::max(low, static_cast<int>(std::ceil(centre - radius * widen)));
  const int to = std::min(high, static_cast<int>(std::floor(centre + radius * widen)));
  first = from;
  for (int j = from; j <= to; ++j) {
    const double t = (j - centre) / widen;
    raw.push_back(filter == Filter::kLinear ? Triangle(t) : CatmullRom(t));
  }
}

// Drops zero weights at both ends; an output without weight takes its nearest sample.
void TrimTaps(std::vector<double>& raw, int& first, double centre, int low, int high) {
  size_t begin = 0;
  size_t end = raw.size();
  while (begin < end && raw[begin] == 0.0) ++begin;
  while (end > begin && raw[end - 1] == 0.0) --end;
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i) sum += raw[i];
  if (begin == end || sum <= 0.0) {
    first = std::clamp(static_cast<int>(std::floor(centre + 0.5)), low, high);
    raw.assign(1, 1.0);
    return;
  }
  first += static_cast<int>(begin);
  raw.assign(raw.begin() + static_cast<std::ptrdiff_t>(begin), raw.begin() + static_cast<std::ptrdiff_t>(end));
}

// Whole-pixel area weights (integer reductions) stay exact: weights 1 over `scale` taps.
bool WholeAreas(const std::vector<double>& raw, int32_t& taps) {
  for (double w : raw) {
    if (std::fabs(w - std::round(w)) > 1e-9 || std::round(w) < 1.0) return false;
  }
  double sum = 0.0;
  for (double w : raw) sum += std::round(w);
  taps = static_cast<int32_t>(sum);
  return true;
}

// Integer weights summing to `scale`; the rounding remainder goes to the largest weight.
void Quantize(const std::vector<double>& raw, int32_t scale, std::vector<int32_t>& out) {
  double sum = 0.0;
  for (double w : raw) sum += w;
  int32_t total = 0;
  size_t largest = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    const auto w = static_cast<int32_t>(std::lround(raw[i] / sum * scale));
    out.push_back(w);
    total += w;
    if (raw[i] > raw[largest]) largest = i;
  }
  out[out.size() - raw.size() + largest] += scale - total;
}

// Taps of `length` outputs from output `start` over the source region low..high. Whole-pixel
// weights are kept as they are while their sum stays at most `max_whole`.
Axis MakeAxis(Filter filter, double factor, double shift, int start, int length, int low, int high,
              int32_t max_whole) {
  if (filter == Filter::kArea && factor >= 1.0) filter = Filter::kLinear;
  Axis axis;
  axis.first.resize(static_cast<size_t>(length));
  axis.count.resize(static_cast<size_t>(length));
  axis.offset.resize(static_cast<size_t>(length));
  std::vector<std::vector<double>> taps(static_cast<size_t>(length));
  bool whole = filter == Filter::kArea || filter == Filter::kNearest;
  int32_t whole_scale = -1;
  for (int i = 0; i < length; ++i) {
    const int d = start + i;
    auto& raw = taps[static_cast<size_t>(i)];
    int first = 0;
    RawTaps(filter, factor, shift, d, low, high, raw, first);
    TrimTaps(raw, first, (d + 0.5 - shift) / factor - 0.5, low, high);
    axis.first[static_cast<size_t>(i)] = first - low;
    axis.count[static_cast<size_t>(i)] = static_cast<int>(raw.size());
    int32_t sum = 0;
    if (whole && (!WholeAreas(raw, sum) || (whole_scale >= 0 && sum != whole_scale))) whole = false;
    whole_scale = sum;
  }
  axis.whole = whole && whole_scale <= max_whole;
  axis.scale = axis.whole ? whole_scale : kWeightScale;
  for (int i = 0; i < length; ++i) {
    axis.offset[static_cast<size_t>(i)] = static_cast<int>(axis.weights.size());
    const auto& raw = taps[static_cast<size_t>(i)];
    if (axis.whole) {
      for (double w : raw) axis.weights.push_back(static_cast<int32_t>(std::round(w)));
    } else {
      Quantize(raw, kWeightScale, axis.weights);
    }
  }
  return axis;
}

Filter FilterOf(int interpolation) {
  switch (interpolation & ~IPPI_SMOOTH_EDGE) {
    case IPPI_INTER_NN: return Filter::kNearest;
    case IPPI_INTER_LINEAR: return Filter::kLinear;
    case IPPI_INTER_CUBIC: return Filter::kCubic;
    default: return Filter::kArea;
  }
}

bool KnownInterpolation(int interpolation) {
  const int code = interpolation & ~IPPI_SMOOTH_EDGE;
  return code == IPPI_INTER_NN || code == IPPI_INTER_LINEAR || code == IPPI_INTER_CUBIC || code == IPPI_INTER_SUPER;
}

// The source region cut to the source picture; false when nothing is left.
bool CutRegion(IppiSize size, IppiRect roi, IppiRect& cut) {
  const int64_t x0 = std::max(0, roi.x);
  const int64_t y0 = std::max(0, roi.y);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(roi.x) + roi.width, size.width);
  const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(roi.y) + roi.height, size.height);
  if (x1 <= x0 || y1 <= y0) return false;
  cut = IppiRect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  return true;
}

// Rounded quotient of a sum that may be negative by a positive divisor, then clamped.
template <typename T>
T Finish(int64_t sum, int64_t divisor) {
  const int64_t half = divisor / 2;
  const int64_t value = sum >= 0 ? (sum + half) / divisor : -((-sum - half + divisor - 1) / divisor);
  return static_cast<T>(std::clamp<int64_t>(value, 0, std::numeric_limits<T>::max()));
}

void SumRows(const uint8_t* const* rows, const int32_t* weights, int taps, int length, int shift, int32_t high,
             int32_t* out) {
  SumRows8(rows, weights, taps, length, shift, high, out);
}
void SumRows(const uint16_t* const* rows, const int32_t* weights, int taps, int length, int shift, int32_t high,
             int32_t* out) {
  SumRows16(rows, weights, taps, length, shift, high, out);
}

template <typename T, int Channels>
struct Job {
  const T* source;
  int source_step;
  IppiRect region;  // cut source region
  T* destination;
  int destination_step;
  IppiRect target;  // destination region
  Axis across;
  Axis down;
  int column_shift;
  int32_t column_high;  // the largest column value: full scale at the column's scale
  int64_t divisor;
  bool narrow_sums;  // every row sum fits 32 bits
};

// The row pass: each destination pixel's taps across the column row, summed in Sum (32 bits
// where the largest sum fits) and rounded once.
template <typename Sum, typename T, int Channels>
void RowPass(const Job<T, Channels>& job, const int32_t* column, T* out) {
  const Axis& across = job.across;
  for (int x = 0; x < job.target.width; ++x) {
    const int32_t* w = across.weights.data() + across.offset[static_cast<size_t>(x)];
    const int32_t* in = column + static_cast<ptrdiff_t>(across.first[static_cast<size_t>(x)]) * Channels;
    const int count = across.count[static_cast<size_t>(x)];
    std::array<Sum, Channels> sums{};
    for (int t = 0; t < count; ++t) {
      for (int c = 0; c < Channels; ++c) sums[c] += static_cast<Sum>(in[t * Channels + c]) * w[t];
    }
    for (int c = 0; c < Channels; ++c) out[x * Channels + c] = Finish<T>(sums[c], job.divisor);
  }
}

template <typename T, int Channels>
void ResampleRow(const Job<T, Channels>& job, int i, int32_t* column, std::vector<const T*>& rows) {
  const Axis& down = job.down;
  const int taps = down.count[static_cast<size_t>(i)];
  rows.resize(static_cast<size_t>(taps));
  for (int t = 0; t < taps; ++t) {
    const int y = job.region.y + down.first[static_cast<size_t>(i)] + t;
    rows[static_cast<size_t>(t)] = Row(job.source, job.source_step, y) + static_cast<ptrdiff_t>(job.region.x) * Channels;
  }
  SumRows(rows.data(), down.weights.data() + down.offset[static_cast<size_t>(i)], taps, job.region.width * Channels,
          job.column_shift, job.column_high, column);
  T* out = Row(job.destination, job.destination_step, job.target.y + i) + static_cast<ptrdiff_t>(job.target.x) * Channels;
  if (job.narrow_sums) {
    RowPass<int32_t>(job, column, out);
  } else {
    RowPass<int64_t>(job, column, out);
  }
}

template <typename T, int Channels>
IppStatus Resize(const T* source, IppiSize size, int source_step, IppiRect source_roi, T* destination,
                 int destination_step, IppiRect target, double x_factor, double y_factor, double x_shift,
                 double y_shift, int interpolation, Ipp8u* buffer) {
  if (!source || !destination || !buffer) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0 || target.width <= 0 || target.height <= 0 || target.x < 0 ||
      target.y < 0) {
    return ippStsSizeErr;
  }
  const int64_t row_bytes = static_cast<int64_t>(size.width) * Channels * static_cast<int64_t>(sizeof(T));
  const int64_t target_bytes =
      (static_cast<int64_t>(target.x) + target.width) * Channels * static_cast<int64_t>(sizeof(T));
  if (source_step < row_bytes || destination_step < target_bytes) return ippStsStepErr;
  if (!(x_factor > 0.0) || !(y_factor > 0.0) || !std::isfinite(x_factor) || !std::isfinite(y_factor) ||
      !std::isfinite(x_shift) || !std::isfinite(y_shift)) {
    return ippStsResizeFactorErr;
  }
  if (!KnownInterpolation(interpolation)) return ippStsInterpolationErr;
  Job<T, Channels> job{source, source_step, {}, destination, destination_step, target, {}, {}, 0, 0, 0, false};
  if (!CutRegion(size, source_roi, job.region)) return ippStsSizeErr;
  const Filter filter = FilterOf(interpolation);
  try {
    // Column sums of whole pixels stay within 32 bits; row sums are 64-bit.
    const int32_t max_column = std::numeric_limits<int32_t>::max() / std::numeric_limits<T>::max();
    job.across = MakeAxis(filter, x_factor, x_shift, target.x, target.width, job.region.x,
                          job.region.x + job.region.width - 1, std::numeric_limits<int32_t>::max());
    job.down = MakeAxis(filter, y_factor, y_shift, target.y, target.height, job.region.y,
                        job.region.y + job.region.height - 1, max_column);
  } catch (const std::bad_alloc&) {
    return ippStsMemAllocErr;
  }
  // Fixed-point columns keep 8 fractional bits; whole-pixel columns keep their plain sums.
  job.column_shift = job.down.whole ? 0 : kColumnShift;
  // Columns are clamped to the full scale, as a picture between the passes would be, so the
  // cubic's overshoot at an edge is not carried into the second pass.
  job.column_high = static_cast<int32_t>(std::numeric_limits<T>::max()) * (job.down.scale >> job.column_shift);
  job.divisor = static_cast<int64_t>(job.down.scale >> job.column_shift) * job.across.scale;
  int64_t weight_sum = 0;  // the largest sum of absolute weights of one destination pixel
  for (size_t x = 0; x < job.across.count.size(); ++x) {
    int64_t sum = 0;
    for (int t = 0; t < job.across.count[x]; ++t) sum += std::abs(job.across.weights[static_cast<size_t>(job.across.offset[x] + t)]);
    weight_sum = std::max(weight_sum, sum);
  }
  job.narrow_sums = static_cast<int64_t>(job.column_high) * weight_sum < std::numeric_limits<int32_t>::max();
  const int length = job.region.width * Channels;
  const int64_t samples = static_cast<int64_t>(target.width) * target.height * Channels;
  const int workers = samples < kParallelSamples ? 1 : std::min({kMaxWorkers, omp_get_max_threads(), target.height});
  auto* columns = reinterpret_cast<int32_t*>(buffer);
  bool failed = false;
#pragma omp parallel num_threads(workers)
  {
    int32_t* column = columns + static_cast<ptrdiff_t>(omp_get_thread_num()) * length;
    std::vector<const T*> rows;
    try {
      rows.reserve(64);
    } catch (const std::bad_alloc&) {
#pragma omp atomic write
      failed = true;
    }
#pragma omp for schedule(dynamic, 4)
    for (int i = 0; i < target.height; ++i) {
      try {
        ResampleRow(job, i, column, rows);
      } catch (const std::bad_alloc&) {
#pragma omp atomic write
        failed = true;
      }
    }
  }
  return failed ? ippStsMemAllocErr : ippStsNoErr;
}

}  // namespace
}  // namespace kp::ipp

IppStatus ippiResizeGetBufSize(IppiRect srcROI, IppiRect dstROI, int nChannel, int interpolation, int* pSize) {
  if (!pSize) return ippStsNullPtrErr;
  if (srcROI.width <= 0 || srcROI.height <= 0 || dstROI.width <= 0 || dstROI.height <= 0) return ippStsSizeErr;
  if (nChannel != 1 && nChannel != 3) return ippStsBadArgErr;
  if (!kp::ipp::KnownInterpolation(interpolation)) return ippStsInterpolationErr;
  // One 32-bit column-pass row of the source region per worker.
  const int64_t size = static_cast<int64_t>(kp::ipp::kMaxWorkers) * srcROI.width * nChannel * 4;
  if (size > std::numeric_limits<int>::max()) return ippStsSizeErr;
  *pSize = static_cast<int>(size);
  return ippStsNoErr;
}

IppStatus ippiResizeSqrPixel_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                                   int dstStep, IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                   double yShift, int interpolation, Ipp8u* pBuffer) {
  return kp::ipp::Resize<Ipp8u, 1>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, xShift,
                                   yShift, interpolation, pBuffer);
}

IppStatus ippiResize_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                            int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation) {
  const IppiRect dstROI{0, 0, dstRoiSize.width, dstRoiSize.height};
  int size = 0;
  const IppStatus sized = ippiResizeGetBufSize(srcROI, dstROI, 1, interpolation, &size);
  if (sized != ippStsNoErr) return sized;
  std::unique_ptr<Ipp8u[]> buffer(new (std::nothrow) Ipp8u[static_cast<size_t>(size)]);
  if (!buffer) return ippStsMemAllocErr;
  return ippiResizeSqrPixel_8u_C1R(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, 0, 0,
                                   interpolation, buffer.get());
}

IppStatus ippiResizeSqrPixel_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                                   int dstStep, IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                   double yShift, int interpolation, Ipp8u* pBuffer) {
  return kp::ipp::Resize<Ipp8u, 3>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, xShift,
                                   yShift, interpolation, pBuffer);
}

IppStatus ippiResizeSqrPixel_16u_C1R(const Ipp16u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI,
                                    Ipp16u* pDst, int dstStep, IppiRect dstROI, double xFactor, double yFactor,
                                    double xShift, double yShift, int interpolation, Ipp8u* pBuffer) {
  return kp::ipp::Resize<Ipp16u, 1>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, xShift,
                                    yShift, interpolation, pBuffer);
}

IppStatus ippiResizeSqrPixel_16u_C3R(const Ipp16u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI,
                                    Ipp16u* pDst, int dstStep, IppiRect dstROI, double xFactor, double yFactor,
                                    double xShift, double yShift, int interpolation, Ipp8u* pBuffer) {
  return kp::ipp::Resize<Ipp16u, 3>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, xShift,
                                    yShift, interpolation, pBuffer);
}
