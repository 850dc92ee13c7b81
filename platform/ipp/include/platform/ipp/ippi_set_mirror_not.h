// SPDX-License-Identifier: GPL-3.0-or-later
// Constant fills, mirroring and bitwise inversion of image regions, by their customary names
// and in the customary argument order. Every function answers an IppStatus: 0 on success,
// ippStsNullPtrErr for a null pointer, ippStsSizeErr for a region without pixels,
// ippStsStepErr for a row step that does not hold one row of the region (negative steps are
// refused too), ippStsBadArgErr for an unknown mirror axis. A refused call writes nothing.
#pragma once

#include "platform/ipp/ippi.h"

// Mirror axes: horizontal reverses the row order, vertical reverses each row, both does both.
enum IppiAxis { ippAxsHorizontal = 0, ippAxsVertical = 1, ippAxsBoth = 2 };

// ---- Fills: every pixel of the region becomes the value (one sample per channel) ----
extern "C" KPLATFORM_API IppStatus ippiSet_8u_C1R(Ipp8u value, Ipp8u* pDst, int dstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiSet_16u_C1R(Ipp16u value, Ipp16u* pDst, int dstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiSet_16u_C3R(const Ipp16u value[3], Ipp16u* pDst, int dstStep,
                                                  IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiSet_32f_C1R(Ipp32f value, Ipp32f* pDst, int dstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiSet_32f_C4R(const Ipp32f value[4], Ipp32f* pDst, int dstStep,
                                                  IppiSize roiSize);

// ---- Mirroring into a separate destination (the two regions must not overlap) ----
#define KELVO_IPP_MIRROR_DECLARATION(type, suffix, layout)                                             \
  extern "C" KPLATFORM_API IppStatus ippiMirror_##suffix##_##layout(const type* pSrc, int srcStep,      \
                                                                    type* pDst, int dstStep,            \
                                                                    IppiSize roiSize, IppiAxis flip);
KELVO_IPP_MIRROR_DECLARATION(Ipp8u, 8u, C1R)
KELVO_IPP_MIRROR_DECLARATION(Ipp8u, 8u, C3R)
KELVO_IPP_MIRROR_DECLARATION(Ipp16u, 16u, C1R)
KELVO_IPP_MIRROR_DECLARATION(Ipp16u, 16u, C3R)
KELVO_IPP_MIRROR_DECLARATION(Ipp32f, 32f, C1R)
KELVO_IPP_MIRROR_DECLARATION(Ipp32f, 32f, C4R)
#undef KELVO_IPP_MIRROR_DECLARATION

// ---- Bitwise inversion of bytes: into a destination (R) or in place (IR) ----
extern "C" KPLATFORM_API IppStatus ippiNot_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                 IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiNot_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                 IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiNot_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiNot_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize);
