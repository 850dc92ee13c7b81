// SPDX-License-Identifier: GPL-3.0-or-later
// Rank filters by their customary names: the median and the minimum of the mask placed with
// its anchor on each destination pixel. As with the other neighbourhood filters, the source
// pointer addresses the pixel under the destination's first pixel and the source must reach
// the mask's extent beyond the region on every side (callers pass a bordered copy). AC4 forms
// leave the destination's fourth channel as it was. Statuses: 0, ippStsNullPtrErr,
// ippStsSizeErr for a region without pixels, ippStsMaskSizeErr for a mask without pixels (the
// median also for an even side), ippStsStepErr for a row step that does not hold a row,
// ippStsAnchorErr for an anchor outside the mask; a refused call writes nothing.
#pragma once

#include "platform/ipp/ippi.h"
#include "platform/ipp/ippi_filter_pattern.h"

#define KELVO_IPP_RANK_DECLARATIONS(type, suffix, layout)                                               \
  extern "C" KPLATFORM_API IppStatus ippiFilterMedian_##suffix##_##layout(                              \
      const type* pSrc, int srcStep, type* pDst, int dstStep, IppiSize dstRoiSize, IppiSize maskSize,   \
      IppiPoint anchor);                                                                                \
  extern "C" KPLATFORM_API IppStatus ippiFilterMin_##suffix##_##layout(                                 \
      const type* pSrc, int srcStep, type* pDst, int dstStep, IppiSize dstRoiSize, IppiSize maskSize,   \
      IppiPoint anchor);
KELVO_IPP_RANK_DECLARATIONS(Ipp8u, 8u, C1R)
KELVO_IPP_RANK_DECLARATIONS(Ipp8u, 8u, C3R)
KELVO_IPP_RANK_DECLARATIONS(Ipp8u, 8u, C4R)
KELVO_IPP_RANK_DECLARATIONS(Ipp8u, 8u, AC4R)
KELVO_IPP_RANK_DECLARATIONS(Ipp16u, 16u, C1R)
KELVO_IPP_RANK_DECLARATIONS(Ipp16u, 16u, C3R)
KELVO_IPP_RANK_DECLARATIONS(Ipp16u, 16u, C4R)
KELVO_IPP_RANK_DECLARATIONS(Ipp16u, 16u, AC4R)
#undef KELVO_IPP_RANK_DECLARATIONS
