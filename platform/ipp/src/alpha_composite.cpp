// SPDX-License-Identifier: GPL-3.0-or-later
// Porter-Duff compositing of two regions with constant or per-pixel alphas, in integers:
// each result is the exactly rounded weighted sum, so full-scale alphas reproduce their
// source and a zero weight removes it.
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/ipp/ippi_alpha.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

// Regions below this many samples run on the calling thread.
constexpr int64_t kParallelSamples = 1 << 16;

template <typename T>
constexpr uint64_t kFull = std::numeric_limits<T>::max();

// The weights of A and B (in full-scale units) and the divisor of one operator and alpha pair.
struct Weights {
  uint64_t a;
  uint64_t b;
  uint64_t divisor;
};

template <typename T>
Weights WeightsOf(int type, uint64_t alpha_a, uint64_t alpha_b) {
  constexpr uint64_t m = kFull<T>;
  uint64_t fa = m, fb = m;
  switch (type % 6) {
    case ippAlphaOver: fb = m - alpha_a; break;
    case ippAlphaIn: fa = alpha_b, fb = 0; break;
    case ippAlphaOut: fa = m - alpha_b, fb = 0; break;
    case ippAlphaATop: fa = alpha_b, fb = m - alpha_a; break;
    case ippAlphaXor: fa = m - alpha_b, fb = m - alpha_a; break;
    default: break;  // plus
  }
  if (type >= ippAlphaOverPremul) return {fa, fb, m};
  return {fa * alpha_a, fb * alpha_b, m * m};
}

template <typename T>
T Blend(const Weights& w, uint64_t a, uint64_t b) {
  return static_cast<T>(std::min(kFull<T>, (w.a * a + w.b * b + w.divisor / 2) / w.divisor));
}

// The resulting alpha of one pixel: Fa a + Fb b.
template <typename T>
T ResultAlpha(int type, uint64_t alpha_a, uint64_t alpha_b) {
  const Weights w = WeightsOf<T>(type % 6 + ippAlphaOverPremul, alpha_a, alpha_b);
  return Blend<T>(w, alpha_a, alpha_b);
}

IppStatus CheckRegion(IppiSize size, int64_t row_bytes, std::initializer_list<int> steps) {
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  for (const int step : steps) {
    if (step < row_bytes) return ippStsStepErr;
  }
  return ippStsNoErr;
}

bool KnownType(int type) { return type >= ippAlphaOver && type <= ippAlphaPlusPremul; }

// Runs row(y) for every row, on several threads when the region is large.
template <typename RowFunction>
void ForRows(IppiSize size, int64_t samples_per_row, const RowFunction& row) {
  const bool parallel = samples_per_row * size.height >= kParallelSamples;
#pragma omp parallel for schedule(static) if (parallel) num_threads(std::min(16, omp_get_max_threads()))
  for (int y = 0; y < size.height; ++y) row(y);
}

// Constant alphas over `channels` of every `pixel` samples.
template <typename T>
IppStatus CompositeConstant(const T* a, int a_step, T alpha_a, const T* b, int b_step, T alpha_b, T* d, int d_step,
                            IppiSize size, int type, int pixel, int channels) {
  if (!a || !b || !d) return ippStsNullPtrErr;
  if (!KnownType(type)) return ippStsBadArgErr;
  const int64_t row_bytes = static_cast<int64_t>(size.width) * pixel * static_cast<int64_t>(sizeof(T));
  if (const IppStatus status = CheckRegion(size, row_bytes, {a_step, b_step, d_step}); status != ippStsNoErr) return status;
  const Weights w = WeightsOf<T>(type, alpha_a, alpha_b);
  ForRows(size, static_cast<int64_t>(size.width) * pixel, [&](int y) {
    const T* in_a = Row(a, a_step, y);
    const T* in_b = Row(b, b_step, y);
    T* out = Row(d, d_step, y);
    for (int x = 0; x < size.width * pixel; x += pixel) {
      for (int c = 0; c < channels; ++c) out[x + c] = Blend<T>(w, in_a[x + c], in_b[x + c]);
    }
  });
  return ippStsNoErr;
}

// Per-pixel alphas: colour samples at colour[0..2] of each pixel, the alpha at alpha. Every
// input is read before anything is written, so a destination that shares samples with a
// source (in place, or planes repeated) reads the old values.
template <typename T, typename Pixel>
void CompositePixel(int type, const Pixel& a, const Pixel& b, const Pixel& d) {
  const uint64_t alpha_a = *a.alpha, alpha_b = *b.alpha;
  const Weights w = WeightsOf<T>(type, alpha_a, alpha_b);
  T colour[3];
  for (int c = 0; c < 3; ++c) colour[c] = Blend<T>(w, *a.colour[c], *b.colour[c]);
  for (int c = 0; c < 3; ++c) *d.colour[c] = colour[c];
  *d.alpha = ResultAlpha<T>(type, alpha_a, alpha_b);
}

template <typename T>
struct PixelRefs {
  T* colour[3];
  T* alpha;
};

template <typename T>
PixelRefs<T> Interleaved(T* pixel) {
  return {{pixel, pixel + 1, pixel + 2}, pixel + 3};
}

template <typename T>
IppStatus CompositeInterleaved(const T* a, int a_step, const T* b, int b_step, T* d, int d_step, IppiSize size,
                               int type) {
  if (!a || !b || !d) return ippStsNullPtrErr;
  if (!KnownType(type)) return ippStsBadArgErr;
  const int64_t row_bytes = static_cast<int64_t>(size.width) * 4 * static_cast<int64_t>(sizeof(T));
  if (const IppStatus status = CheckRegion(size, row_bytes, {a_step, b_step, d_step}); status != ippStsNoErr) return status;
  ForRows(size, static_cast<int64_t>(size.width) * 4, [&](int y) {
    T* in_a = const_cast<T*>(Row(a, a_step, y));
    T* in_b = const_cast<T*>(Row(b, b_step, y));
    T* out = Row(d, d_step, y);
    for (int x = 0; x < size.width * 4; x += 4) {
      CompositePixel<T>(type, Interleaved(in_a + x), Interleaved(in_b + x), Interleaved(out + x));
    }
  });
  return ippStsNoErr;
}

template <typename T>
PixelRefs<T> Planar(T* const planes[4], int step, int y, int x) {
  PixelRefs<T> refs{};
  for (int c = 0; c < 3; ++c) refs.colour[c] = Row(planes[c], step, y) + x;
  refs.alpha = Row(planes[3], step, y) + x;
  return refs;
}

template <typename T>
IppStatus CompositePlanes(const T* const a[4], int a_step, const T* const b[4], int b_step, T* const d[4], int d_step,
                          IppiSize size, int type) {
  if (!a || !b || !d) return ippStsNullPtrErr;
  for (int c = 0; c < 4; ++c) {
    if (!a[c] || !b[c] || !d[c]) return ippStsNullPtrErr;
  }
  if (!KnownType(type)) return ippStsBadArgErr;
  const int64_t row_bytes = static_cast<int64_t>(size.width) * static_cast<int64_t>(sizeof(T));
  if (const IppStatus status = CheckRegion(size, row_bytes, {a_step, b_step, d_step}); status != ippStsNoErr) return status;
  T* const* in_a = const_cast<T* const*>(a);
  T* const* in_b = const_cast<T* const*>(b);
  ForRows(size, static_cast<int64_t>(size.width) * 4, [&](int y) {
    for (int x = 0; x < size.width; ++x) {
      CompositePixel<T>(type, Planar(in_a, a_step, y, x), Planar(in_b, b_step, y, x), Planar(d, d_step, y, x));
    }
  });
  return ippStsNoErr;
}

}  // namespace

#define KELVO_IPP_ALPHA_CONSTANT(type, suffix, layout, pixel, channels)                                         \
  IppStatus ippiAlphaCompC_##suffix##_##layout(const type* pSrc1, int src1Step, type alpha1, const type* pSrc2, \
                                               int src2Step, type alpha2, type* pDst, int dstStep,              \
                                               IppiSize roiSize, IppiAlphaType alphaType) {                     \
    return CompositeConstant(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize,         \
                             alphaType, pixel, channels);                                                       \
  }
#define KELVO_IPP_ALPHA_DEFINITIONS(type, suffix)                                                               \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, C1R, 1, 1)                                                             \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, C3R, 3, 3)                                                             \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, C4R, 4, 4)                                                             \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, AC4R, 4, 3)                                                            \
  IppStatus ippiAlphaComp_##suffix##_AC4R(const type* pSrc1, int src1Step, const type* pSrc2, int src2Step,    \
                                          type* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType) { \
    return CompositeInterleaved(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, alphaType);          \
  }                                                                                                             \
  IppStatus ippiAlphaComp_##suffix##_AP4R(const type* const pSrc1[4], int src1Step, const type* const pSrc2[4], \
                                          int src2Step, type* const pDst[4], int dstStep, IppiSize roiSize,     \
                                          IppiAlphaType alphaType) {                                            \
    return CompositePlanes(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, alphaType);               \
  }
KELVO_IPP_ALPHA_DEFINITIONS(Ipp8u, 8u)
KELVO_IPP_ALPHA_DEFINITIONS(Ipp16u, 16u)
