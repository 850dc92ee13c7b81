// SPDX-License-Identifier: GPL-3.0-or-later
// Per-sample arithmetic, logic, thresholds and lookups of image regions into a destination.
// 8-bit rows of whole pixels with one constant for every channel go through the vector rows;
// the rest (16 bits, per-channel constants, alpha left alone) sample by sample. Large regions
// share their rows out over the cores.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/ipp/ippi_sample_ops.h"
#include "platform/ipp/src/rows.h"
#include "platform/ipp/src/sample_rows.h"

namespace {

using kp::ipp::Row;
using kp::ipp::SampleOp;

struct Layout {
  int channels;       // samples per pixel in memory
  int processed;      // samples per pixel that are written (AC4: 3 of 4)
};
constexpr Layout kC1{1, 1}, kC3{3, 3}, kC4{4, 4}, kAC4{4, 3};

template <typename T>
IppStatus CheckRegion(const void* a, const void* b, const void* d, IppiSize size, Layout layout,
                      std::initializer_list<int> steps) {
  if (!a || !b || !d) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  const int64_t row = static_cast<int64_t>(size.width) * layout.channels * static_cast<int64_t>(sizeof(T));
  for (const int step : steps) {
    if (step < row) return ippStsStepErr;
  }
  return ippStsNoErr;
}

template <typename T>
T Saturate(int64_t value) {
  return static_cast<T>(std::clamp<int64_t>(value, 0, std::numeric_limits<T>::max()));
}

template <typename T>
T Combine(SampleOp op, T a, T b) {
  switch (op) {
    case SampleOp::kAdd: return Saturate<T>(int64_t{a} + b);
    case SampleOp::kSubtract: return Saturate<T>(int64_t{a} - b);
    case SampleOp::kAnd: return static_cast<T>(a & b);
    case SampleOp::kXor: return static_cast<T>(a ^ b);
  }
  return a;
}

// Every row through `row(y)`, in parallel for large regions.
template <typename RowFunction>
void ForRows(IppiSize size, int channels, RowFunction row) {
  const int workers = kp::ipp::Workers(static_cast<int64_t>(size.width) * size.height * channels, size.height);
#pragma omp parallel for schedule(static) if (workers > 1) num_threads(workers)
  for (int y = 0; y < size.height; ++y) row(y);
}

// d = a op constant[c], channel by channel; the processed channels only.
template <typename T>
IppStatus ConstantOp(SampleOp op, const T* a, int as, const T* constant, T* d, int ds, IppiSize size,
                     Layout layout) {
  const IppStatus status = CheckRegion<T>(a, constant, d, size, layout, {as, ds});
  if (status != ippStsNoErr) return status;
  const bool uniform = std::all_of(constant, constant + layout.processed, [&](T c) { return c == constant[0]; });
  const int64_t samples = static_cast<int64_t>(size.width) * layout.channels;
  ForRows(size, layout.channels, [&](int y) {
    const T* in = Row(a, as, y);
    T* out = Row(d, ds, y);
    if constexpr (sizeof(T) == 1) {
      if (uniform && layout.processed == layout.channels) {
        return kp::ipp::ConstantRow8(op, in, constant[0], out, samples);
      }
    }
    for (int64_t x = 0; x < size.width; ++x) {
      for (int c = 0; c < layout.processed; ++c) {
        const int64_t i = x * layout.channels + c;
        out[i] = Combine(op, in[i], constant[c]);
      }
    }
  });
  return ippStsNoErr;
}

// d = a op b, sample by sample; the processed channels only.
template <typename T>
IppStatus PairOp(SampleOp op, const T* a, int as, const T* b, int bs, T* d, int ds, IppiSize size, Layout layout,
                 int scale) {
  const IppStatus status = CheckRegion<T>(a, b, d, size, layout, {as, bs, ds});
  if (status != ippStsNoErr) return status;
  if (scale != 0) return ippStsBadArgErr;
  const int64_t samples = static_cast<int64_t>(size.width) * layout.channels;
  ForRows(size, layout.channels, [&](int y) {
    const T* first = Row(a, as, y);
    const T* second = Row(b, bs, y);
    T* out = Row(d, ds, y);
    if constexpr (sizeof(T) == 1) {
      if (layout.processed == layout.channels) return kp::ipp::PairRow8(op, first, second, out, samples);
    }
    for (int64_t x = 0; x < size.width; ++x) {
      for (int c = 0; c < layout.processed; ++c) {
        const int64_t i = x * layout.channels + c;
        out[i] = Combine(op, first[i], second[i]);
      }
    }
  });
  return ippStsNoErr;
}

template <typename T>
IppStatus ScaledConstantOp(SampleOp op, const T* a, int as, const T* constant, T* d, int ds, IppiSize size,
                           Layout layout, int scale) {
  if (scale != 0 && a && constant && d && size.width > 0 && size.height > 0) return ippStsBadArgErr;
  return ConstantOp(op, a, as, constant, d, ds, size, layout);
}

// Threshold: samples beyond the level (below it for LTVal, above for GTVal) take the value.
template <typename T>
IppStatus Threshold(bool below, const T* a, int as, T* d, int ds, IppiSize size, const T* level, const T* value,
                    Layout layout) {
  const IppStatus status = CheckRegion<T>(a, level, d, size, layout, {as, ds});
  if (status != ippStsNoErr) return status;
  if (!value) return ippStsNullPtrErr;
  ForRows(size, layout.channels, [&](int y) {
    const T* in = Row(a, as, y);
    T* out = Row(d, ds, y);
    for (int64_t x = 0; x < size.width; ++x) {
      for (int c = 0; c < layout.processed; ++c) {
        const int64_t i = x * layout.channels + c;
        const bool beyond = below ? in[i] < level[c] : in[i] > level[c];
        out[i] = beyond ? value[c] : in[i];
      }
    }
  });
  return ippStsNoErr;
}

// A table of every sample value from the key intervals, saturated to the sample range.
template <typename T>
bool MakeTable(const Ipp32s* values, const Ipp32s* levels, int count, std::vector<T>& table) {
  if (!values || !levels) return false;
  table.resize(size_t{std::numeric_limits<T>::max()} + 1);
  for (size_t v = 0; v < table.size(); ++v) table[v] = static_cast<T>(v);
  for (int k = 0; k + 1 < count; ++k) {
    const int64_t from = std::max<int64_t>(levels[k], 0);
    const int64_t to = std::min<int64_t>(levels[k + 1], static_cast<int64_t>(table.size()));
    for (int64_t v = from; v < to; ++v) table[v] = Saturate<T>(values[k]);
  }
  return true;
}

// The value of one sample through the key intervals, by a search of the levels: cheaper than
// a whole 16-bit table for regions with fewer samples than the table has entries.
template <typename T>
T LookUpOne(T v, const Ipp32s* values, const Ipp32s* levels, int count) {
  const Ipp32s* above = std::upper_bound(levels, levels + count, static_cast<Ipp32s>(v));
  const int k = static_cast<int>(above - levels) - 1;
  return k >= 0 && k + 1 < count ? Saturate<T>(values[k]) : v;
}

// One-channel lookup of a region too small to pay for a table; the levels must rise.
template <typename T>
bool LookUpSearched(const T* a, int as, T* d, int ds, IppiSize size, const Ipp32s* values, const Ipp32s* levels,
                    int count) {
  if (static_cast<int64_t>(size.width) * size.height >= int64_t{std::numeric_limits<T>::max()}) return false;
  if (!std::is_sorted(levels, levels + count)) return false;
  for (int y = 0; y < size.height; ++y) {
    const T* in = Row(a, as, y);
    T* out = Row(d, ds, y);
    for (int64_t x = 0; x < size.width; ++x) out[x] = LookUpOne(in[x], values, levels, count);
  }
  return true;
}

template <typename T>
IppStatus Lookup(const T* a, int as, T* d, int ds, IppiSize size, const Ipp32s* const* values,
                 const Ipp32s* const* levels, const int* counts, Layout layout) {
  const IppStatus status = CheckRegion<T>(a, values, d, size, layout, {as, ds});
  if (status != ippStsNoErr) return status;
  if (!levels || !counts) return ippStsNullPtrErr;
  if (layout.channels == 1 && counts[0] >= 2 && values[0] && levels[0] &&
      LookUpSearched(a, as, d, ds, size, values[0], levels[0], counts[0])) {
    return ippStsNoErr;
  }
  std::array<std::vector<T>, 3> tables;
  for (int c = 0; c < layout.channels; ++c) {
    if (counts[c] < 2) return ippStsBadArgErr;
    if (!MakeTable(values[c], levels[c], counts[c], tables[c])) return ippStsNullPtrErr;
  }
  ForRows(size, layout.channels, [&](int y) {
    const T* in = Row(a, as, y);
    T* out = Row(d, ds, y);
    for (int64_t x = 0; x < size.width; ++x) {
      for (int c = 0; c < layout.channels; ++c) out[x * layout.channels + c] = tables[c][in[x * layout.channels + c]];
    }
  });
  return ippStsNoErr;
}

template <typename T>
const T* One(const T& value) {
  return &value;
}
template <typename T>
const T* One(const T* value) {
  return value;
}

}  // namespace

#define KELVO_IPP_SAMPLE_FORMS(type, suffix, layout, value_type, layout_value)                                  \
  IppStatus ippiAdd_##suffix##_##layout##RSfs(const type* pSrc1, int src1Step, const type* pSrc2, int src2Step, \
                                              type* pDst, int dstStep, IppiSize roiSize, int scaleFactor) {     \
    return PairOp(SampleOp::kAdd, pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, layout_value,      \
                  scaleFactor);                                                                                \
  }                                                                                                            \
  IppStatus ippiAnd_##suffix##_##layout##R(const type* pSrc1, int src1Step, const type* pSrc2, int src2Step,    \
                                           type* pDst, int dstStep, IppiSize roiSize) {                        \
    return PairOp(SampleOp::kAnd, pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, layout_value, 0);  \
  }                                                                                                            \
  IppStatus ippiSub_##suffix##_##layout##RSfs(const type* pSrc1, int src1Step, const type* pSrc2, int src2Step, \
                                              type* pDst, int dstStep, IppiSize roiSize, int scaleFactor) {     \
    return PairOp(SampleOp::kSubtract, pSrc2, src2Step, pSrc1, src1Step, pDst, dstStep, roiSize, layout_value, \
                  scaleFactor);                                                                                \
  }                                                                                                            \
  IppStatus ippiAddC_##suffix##_##layout##RSfs(const type* pSrc, int srcStep, value_type value, type* pDst,    \
                                               int dstStep, IppiSize roiSize, int scaleFactor) {                \
    return ScaledConstantOp(SampleOp::kAdd, pSrc, srcStep, One(value), pDst, dstStep, roiSize, layout_value,   \
                            scaleFactor);                                                                      \
  }                                                                                                            \
  IppStatus ippiSubC_##suffix##_##layout##RSfs(const type* pSrc, int srcStep, value_type value, type* pDst,    \
                                               int dstStep, IppiSize roiSize, int scaleFactor) {                \
    return ScaledConstantOp(SampleOp::kSubtract, pSrc, srcStep, One(value), pDst, dstStep, roiSize,            \
                            layout_value, scaleFactor);                                                        \
  }                                                                                                            \
  IppStatus ippiAndC_##suffix##_##layout##R(const type* pSrc, int srcStep, value_type value, type* pDst,       \
                                            int dstStep, IppiSize roiSize) {                                   \
    return ConstantOp(SampleOp::kAnd, pSrc, srcStep, One(value), pDst, dstStep, roiSize, layout_value);        \
  }                                                                                                            \
  IppStatus ippiXorC_##suffix##_##layout##R(const type* pSrc, int srcStep, value_type value, type* pDst,       \
                                            int dstStep, IppiSize roiSize) {                                   \
    return ConstantOp(SampleOp::kXor, pSrc, srcStep, One(value), pDst, dstStep, roiSize, layout_value);        \
  }
#define KELVO_IPP_SAMPLE_TYPE(type, suffix)                          \
  KELVO_IPP_SAMPLE_FORMS(type, suffix, C1, type, kC1)                \
  KELVO_IPP_SAMPLE_FORMS(type, suffix, C3, const type*, kC3)         \
  KELVO_IPP_SAMPLE_FORMS(type, suffix, C4, const type*, kC4)         \
  KELVO_IPP_SAMPLE_FORMS(type, suffix, AC4, const type*, kAC4)
KELVO_IPP_SAMPLE_TYPE(Ipp8u, 8u)
KELVO_IPP_SAMPLE_TYPE(Ipp16u, 16u)

#define KELVO_IPP_THRESHOLD_FORMS(layout, value_type, layout_value)                                             \
  IppStatus ippiThreshold_LTVal_8u_##layout##R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,        \
                                               IppiSize roiSize, value_type threshold, value_type value) {     \
    return Threshold(true, pSrc, srcStep, pDst, dstStep, roiSize, One(threshold), One(value), layout_value);   \
  }                                                                                                            \
  IppStatus ippiThreshold_GTVal_8u_##layout##R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,        \
                                               IppiSize roiSize, value_type threshold, value_type value) {     \
    return Threshold(false, pSrc, srcStep, pDst, dstStep, roiSize, One(threshold), One(value), layout_value);  \
  }
IppStatus ippiThreshold_LTVal_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp8u threshold,
                                      Ipp8u value) {
  return Threshold(true, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, &threshold, &value, kC1);
}

IppStatus ippiThreshold_GTVal_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, Ipp8u threshold,
                                      Ipp8u value) {
  return Threshold(false, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, &threshold, &value, kC1);
}

IppStatus ippiThreshold_GTVal_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                                      Ipp16u threshold, Ipp16u value) {
  return Threshold(false, pSrc, srcStep, pDst, dstStep, roiSize, &threshold, &value, kC1);
}

KELVO_IPP_THRESHOLD_FORMS(C1, Ipp8u, kC1)
KELVO_IPP_THRESHOLD_FORMS(C3, const Ipp8u*, kC3)
KELVO_IPP_THRESHOLD_FORMS(C4, const Ipp8u*, kC4)
KELVO_IPP_THRESHOLD_FORMS(AC4, const Ipp8u*, kAC4)

IppStatus ippiLUT_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                         const Ipp32s* pValues, const Ipp32s* pLevels, int nLevels) {
  return Lookup(pSrc, srcStep, pDst, dstStep, roiSize, &pValues, &pLevels, &nLevels, kC1);
}

IppStatus ippiLUT_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                         const Ipp32s* pValues[3], const Ipp32s* pLevels[3], int nLevels[3]) {
  if (!pValues) return ippStsNullPtrErr;
  return Lookup(pSrc, srcStep, pDst, dstStep, roiSize, pValues, pLevels, nLevels, kC3);
}

IppStatus ippiLUT_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                          const Ipp32s* pValues, const Ipp32s* pLevels, int nLevels) {
  return Lookup(pSrc, srcStep, pDst, dstStep, roiSize, &pValues, &pLevels, &nLevels, kC1);
}

IppStatus ippiLUT_16u_C3R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep, IppiSize roiSize,
                          const Ipp32s* pValues[3], const Ipp32s* pLevels[3], int nLevels[3]) {
  if (!pValues) return ippStsNullPtrErr;
  return Lookup(pSrc, srcStep, pDst, dstStep, roiSize, pValues, pLevels, nLevels, kC3);
}
