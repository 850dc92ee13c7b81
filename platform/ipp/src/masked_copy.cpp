// SPDX-License-Identifier: GPL-3.0-or-later
// Copies under an 8-bit mask and the AND of two 8-bit planes.
#include <cstdint>

#include "platform/ipp/ippi_alpha.h"
#include "platform/ipp/src/rows.h"

namespace {

using kp::ipp::Row;

template <typename T>
IppStatus CopyMasked(const T* source, int source_step, T* target, int target_step, IppiSize size, const Ipp8u* mask,
                     int mask_step, int pixel, int channels) {
  if (!source || !target || !mask) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  const int64_t row_bytes = static_cast<int64_t>(size.width) * pixel * static_cast<int64_t>(sizeof(T));
  if (source_step < row_bytes || target_step < row_bytes || mask_step < size.width) return ippStsStepErr;
  for (int y = 0; y < size.height; ++y) {
    const T* in = Row(source, source_step, y);
    T* out = Row(target, target_step, y);
    const Ipp8u* set = Row(mask, mask_step, y);
    for (int x = 0; x < size.width; ++x) {
      if (!set[x]) continue;
      for (int c = 0; c < channels; ++c) out[x * pixel + c] = in[x * pixel + c];
    }
  }
  return ippStsNoErr;
}

}  // namespace

#define KELVO_IPP_MASKED_COPY(type, suffix, layout, pixel, channels)                                           \
  IppStatus ippiCopy_##suffix##_##layout(const type* pSrc, int srcStep, type* pDst, int dstStep,               \
                                         IppiSize roiSize, const Ipp8u* pMask, int maskStep) {                 \
    return CopyMasked(pSrc, srcStep, pDst, dstStep, roiSize, pMask, maskStep, pixel, channels);                \
  }
#define KELVO_IPP_MASKED_COPIES(type, suffix)     \
  KELVO_IPP_MASKED_COPY(type, suffix, C1MR, 1, 1) \
  KELVO_IPP_MASKED_COPY(type, suffix, C3MR, 3, 3) \
  KELVO_IPP_MASKED_COPY(type, suffix, C4MR, 4, 4) \
  KELVO_IPP_MASKED_COPY(type, suffix, AC4MR, 4, 3)
KELVO_IPP_MASKED_COPIES(Ipp8u, 8u)
KELVO_IPP_MASKED_COPIES(Ipp16s, 16s)

IppStatus ippiAnd_8u_C1IR(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize) {
  if (!pSrc || !pSrcDst) return ippStsNullPtrErr;
  if (roiSize.width <= 0 || roiSize.height <= 0) return ippStsSizeErr;
  if (srcStep < roiSize.width || srcDstStep < roiSize.width) return ippStsStepErr;
  for (int y = 0; y < roiSize.height; ++y) {
    const Ipp8u* in = Row(pSrc, srcStep, y);
    Ipp8u* out = Row(pSrcDst, srcDstStep, y);
    for (int x = 0; x < roiSize.width; ++x) out[x] &= in[x];
  }
  return ippStsNoErr;
}
