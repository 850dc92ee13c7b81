// SPDX-License-Identifier: GPL-3.0-or-later
// Constant fills, mirroring and bitwise inversion over regions of one, three or four
// interleaved channels.
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "platform/ipp/ippi_set_mirror_not.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

// The checks every form makes on a region and the steps of its buffers.
template <typename T, typename... Steps>
IppStatus CheckRegion(const void* first, const void* second, IppiSize size, int channels, Steps... steps) {
  if (!first || !second) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  const int64_t row_bytes = static_cast<int64_t>(size.width) * channels * static_cast<int64_t>(sizeof(T));
  for (const int step : {steps...}) {
    if (step < row_bytes) return ippStsStepErr;
  }
  return ippStsNoErr;
}

template <typename T>
IppStatus Fill(const T* value, int channels, T* target, int step, IppiSize size) {
  const IppStatus status = CheckRegion<T>(value, target, size, channels, step);
  if (status != ippStsNoErr) return status;
  for (int y = 0; y < size.height; ++y) {
    T* out = Row(target, step, y);
    for (int x = 0; x < size.width; ++x) {
      for (int c = 0; c < channels; ++c) out[x * channels + c] = value[c];
    }
  }
  return ippStsNoErr;
}

template <typename T>
IppStatus Mirror(const T* source, int source_step, T* target, int target_step, IppiSize size, IppiAxis flip,
                 int channels) {
  const IppStatus status = CheckRegion<T>(source, target, size, channels, source_step, target_step);
  if (status != ippStsNoErr) return status;
  if (flip != ippAxsHorizontal && flip != ippAxsVertical && flip != ippAxsBoth) return ippStsBadArgErr;
  const bool reverse_rows = flip != ippAxsVertical;
  const bool reverse_pixels = flip != ippAxsHorizontal;
  for (int y = 0; y < size.height; ++y) {
    const T* in = Row(source, source_step, reverse_rows ? size.height - 1 - y : y);
    T* out = Row(target, target_step, y);
    for (int x = 0; x < size.width; ++x) {
      const T* pixel = in + (reverse_pixels ? size.width - 1 - x : x) * channels;
      for (int c = 0; c < channels; ++c) out[x * channels + c] = pixel[c];
    }
  }
  return ippStsNoErr;
}

// In place when source and target are the same region.
IppStatus Invert(const Ipp8u* source, int source_step, Ipp8u* target, int target_step, IppiSize size,
                 int channels) {
  const IppStatus status = CheckRegion<Ipp8u>(source, target, size, channels, source_step, target_step);
  if (status != ippStsNoErr) return status;
  for (int y = 0; y < size.height; ++y) {
    const Ipp8u* in = Row(source, source_step, y);
    Ipp8u* out = Row(target, target_step, y);
    for (int i = 0; i < size.width * channels; ++i) out[i] = static_cast<Ipp8u>(~in[i]);
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiSet_8u_C1R(Ipp8u value, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return Fill(&value, 1, pDst, dstStep, roiSize);
}
IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return Fill(value, 3, pDst, dstStep, roiSize);
}
IppStatus ippiSet_16u_C1R(Ipp16u value, Ipp16u* pDst, int dstStep, IppiSize roiSize) {
  return Fill(&value, 1, pDst, dstStep, roiSize);
}
IppStatus ippiSet_16u_C3R(const Ipp16u value[3], Ipp16u* pDst, int dstStep, IppiSize roiSize) {
  return Fill(value, 3, pDst, dstStep, roiSize);
}
IppStatus ippiSet_32f_C1R(Ipp32f value, Ipp32f* pDst, int dstStep, IppiSize roiSize) {
  return Fill(&value, 1, pDst, dstStep, roiSize);
}
IppStatus ippiSet_32f_C4R(const Ipp32f value[4], Ipp32f* pDst, int dstStep, IppiSize roiSize) {
  return Fill(value, 4, pDst, dstStep, roiSize);
}

#define KELVO_IPP_MIRROR(type, suffix, layout, channels)                                                 \
  IppStatus ippiMirror_##suffix##_##layout(const type* pSrc, int srcStep, type* pDst, int dstStep,        \
                                           IppiSize roiSize, IppiAxis flip) {                            \
    return Mirror(pSrc, srcStep, pDst, dstStep, roiSize, flip, channels);                                \
  }
KELVO_IPP_MIRROR(Ipp8u, 8u, C1R, 1)
KELVO_IPP_MIRROR(Ipp8u, 8u, C3R, 3)
KELVO_IPP_MIRROR(Ipp16u, 16u, C1R, 1)
KELVO_IPP_MIRROR(Ipp16u, 16u, C3R, 3)
KELVO_IPP_MIRROR(Ipp32f, 32f, C1R, 1)
KELVO_IPP_MIRROR(Ipp32f, 32f, C4R, 4)

IppStatus ippiNot_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return Invert(pSrc, srcStep, pDst, dstStep, roiSize, 1);
}
IppStatus ippiNot_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize) {
  return Invert(pSrc, srcStep, pDst, dstStep, roiSize, 3);
}
IppStatus ippiNot_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return Invert(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, 1);
}
IppStatus ippiNot_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize) {
  return Invert(pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize, 3);
}
