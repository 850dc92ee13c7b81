// SPDX-License-Identifier: GPL-3.0-or-later
// Multiplication scaled by the full sample value: a x b / full scale, rounded to nearest, so
// that full scale acts as 1.0. AC4 forms leave the fourth (alpha) channel as it was; I forms
// work in place.
#include <cstdint>

#include "platform/ipp/ippi.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

template <typename T>
constexpr uint64_t kFull = static_cast<T>(~T{0});

template <typename T>
T Scaled(uint64_t a, uint64_t b) {
  return static_cast<T>((2 * a * b + kFull<T>) / (2 * kFull<T>));
}

// dst = a x b / full over `channels` of every `pixel` samples; `b_step` 0 multiplies by the
// constants in b (one per channel).
template <typename T>
IppStatus Multiply(const T* a, int a_step, const T* b, int b_step, T* d, int d_step, IppiSize size, int pixel,
                   int channels) {
  if (!a || !b || !d) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  const int64_t row = static_cast<int64_t>(size.width) * pixel * static_cast<int64_t>(sizeof(T));
  if (a_step < row || d_step < row || (b_step != 0 && b_step < row)) return ippStsStepErr;
  for (int y = 0; y < size.height; ++y) {
    const T* in = Row(a, a_step, y);
    const T* by = b_step ? Row(b, b_step, y) : b;
    T* out = Row(d, d_step, y);
    for (int x = 0; x < size.width; ++x) {
      for (int c = 0; c < channels; ++c) {
        out[x * pixel + c] = Scaled<T>(in[x * pixel + c], b_step ? by[x * pixel + c] : by[c]);
      }
    }
  }
  return ippStsNoErr;
}

}  // namespace

#define KELVO_IPP_MUL_C(type, suffix, layout, pixel, channels)                                                   \
  IppStatus ippiMulCScale_##suffix##_##layout##R(const type* pSrc, int srcStep, const type value[],            \
                                                 type* pDst, int dstStep, IppiSize roiSize) {                    \
    return Multiply(pSrc, srcStep, value, 0, pDst, dstStep, roiSize, pixel, channels);                           \
  }                                                                                                              \
  IppStatus ippiMulCScale_##suffix##_##layout##IR(const type value[], type* pSrcDst, int srcDstStep,             \
                                                  IppiSize roiSize) {                                            \
    return Multiply<type>(pSrcDst, srcDstStep, value, 0, pSrcDst, srcDstStep, roiSize, pixel, channels);         \
  }                                                                                                              \
  IppStatus ippiMulScale_##suffix##_##layout##R(const type* pSrc1, int src1Step, const type* pSrc2, int src2Step, \
                                                type* pDst, int dstStep, IppiSize roiSize) {                     \
    return Multiply(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, pixel, channels);                  \
  }
#define KELVO_IPP_MULS(type, suffix)        \
  KELVO_IPP_MUL_C(type, suffix, C1, 1, 1)   \
  KELVO_IPP_MUL_C(type, suffix, C3, 3, 3)   \
  KELVO_IPP_MUL_C(type, suffix, C4, 4, 4)   \
  KELVO_IPP_MUL_C(type, suffix, AC4, 4, 3)

KELVO_IPP_MULS(Ipp8u, 8u)
KELVO_IPP_MULS(Ipp16u, 16u)

// A second image's step of 0 would read as the constant form: refused like any short step.
IppStatus ippiMulScale_8u_C1IR(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize) {
  if (srcStep <= 0) return ippStsStepErr;
  return Multiply(pSrcDst, srcDstStep, pSrc, srcStep, pSrcDst, srcDstStep, roiSize, 1, 1);
}

IppStatus ippiMulScale_16u_C1IR(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst, int srcDstStep,
                                IppiSize roiSize) {
  if (srcStep <= 0) return ippStsStepErr;
  return Multiply(pSrcDst, srcDstStep, pSrc, srcStep, pSrcDst, srcDstStep, roiSize, 1, 1);
}
