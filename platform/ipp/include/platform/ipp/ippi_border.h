// SPDX-License-Identifier: GPL-3.0-or-later
// Border replication in place: the region at pSrc, srcRoiSize pixels, is surrounded by a
// border inside the same image so that the whole is dstRoiSize pixels with the region
// topBorderHeight rows down and leftBorderWidth columns in; every border pixel takes the
// value of the nearest pixel of the region. Answers 0, ippStsNullPtrErr for a null pointer,
// ippStsSizeErr for a region without pixels or one that does not fit the whole with its
// borders, ippStsStepErr for a step that does not hold a row of the whole.
#pragma once

#include "platform/ipp/ippi.h"

#define KELVO_IPP_REPLICATE_DECLARATION(type, suffix, layout)                                           \
  extern "C" KPLATFORM_API IppStatus ippiCopyReplicateBorder_##suffix##_##layout(                       \
      type* pSrc, int srcDstStep, IppiSize srcRoiSize, IppiSize dstRoiSize, int topBorderHeight,         \
      int leftBorderWidth);
KELVO_IPP_REPLICATE_DECLARATION(Ipp8u, 8u, C1IR)
KELVO_IPP_REPLICATE_DECLARATION(Ipp8u, 8u, C3IR)
KELVO_IPP_REPLICATE_DECLARATION(Ipp16u, 16u, C1IR)
KELVO_IPP_REPLICATE_DECLARATION(Ipp16u, 16u, C3IR)
#undef KELVO_IPP_REPLICATE_DECLARATION
