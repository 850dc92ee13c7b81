// SPDX-License-Identifier: GPL-3.0-or-later
// Per-pixel arithmetic of image regions, in place, by the customary names: the sum or
// difference of two images and the sum, difference or product with one constant per channel.
// Integer forms (Sfs) saturate to the sample range; only the scale factor 0 is supported
// (ippStsBadArgErr otherwise). Float forms neither round nor saturate; their C4 forms work on
// all four channels. Statuses as for the other region functions: null pointer, empty region,
// step shorter than a row (negative steps too); a refused call writes nothing.
#pragma once

#include "platform/ipp/ippi.h"

// pSrcDst = pSrcDst + pSrc, pSrcDst = pSrcDst - pSrc.
#define KELVO_IPP_ARITHMETIC_SFS(type, suffix, layout)                                                        \
  extern "C" KPLATFORM_API IppStatus ippiAdd_##suffix##_##layout##IRSfs(                                      \
      const type* pSrc, int srcStep, type* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor);       \
  extern "C" KPLATFORM_API IppStatus ippiSub_##suffix##_##layout##IRSfs(                                      \
      const type* pSrc, int srcStep, type* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor);
#define KELVO_IPP_ARITHMETIC_C1_SFS(type, suffix)                                                             \
  KELVO_IPP_ARITHMETIC_SFS(type, suffix, C1)                                                                  \
  extern "C" KPLATFORM_API IppStatus ippiAddC_##suffix##_C1IRSfs(type value, type* pSrcDst, int srcDstStep,  \
                                                                IppiSize roiSize, int scaleFactor);           \
  extern "C" KPLATFORM_API IppStatus ippiSubC_##suffix##_C1IRSfs(type value, type* pSrcDst, int srcDstStep,  \
                                                                IppiSize roiSize, int scaleFactor);           \
  extern "C" KPLATFORM_API IppStatus ippiMulC_##suffix##_C1IRSfs(type value, type* pSrcDst, int srcDstStep,  \
                                                                IppiSize roiSize, int scaleFactor);
#define KELVO_IPP_ARITHMETIC_C3_SFS(type, suffix)                                                             \
  KELVO_IPP_ARITHMETIC_SFS(type, suffix, C3)                                                                  \
  extern "C" KPLATFORM_API IppStatus ippiAddC_##suffix##_C3IRSfs(const type value[3], type* pSrcDst,         \
                                                                int srcDstStep, IppiSize roiSize,             \
                                                                int scaleFactor);                             \
  extern "C" KPLATFORM_API IppStatus ippiSubC_##suffix##_C3IRSfs(const type value[3], type* pSrcDst,         \
                                                                int srcDstStep, IppiSize roiSize,             \
                                                                int scaleFactor);                             \
  extern "C" KPLATFORM_API IppStatus ippiMulC_##suffix##_C3IRSfs(const type value[3], type* pSrcDst,         \
                                                                int srcDstStep, IppiSize roiSize,             \
                                                                int scaleFactor);
KELVO_IPP_ARITHMETIC_C1_SFS(Ipp8u, 8u)
KELVO_IPP_ARITHMETIC_C3_SFS(Ipp8u, 8u)
KELVO_IPP_ARITHMETIC_C1_SFS(Ipp16u, 16u)
KELVO_IPP_ARITHMETIC_C3_SFS(Ipp16u, 16u)
#undef KELVO_IPP_ARITHMETIC_C3_SFS
#undef KELVO_IPP_ARITHMETIC_C1_SFS
#undef KELVO_IPP_ARITHMETIC_SFS

extern "C" KPLATFORM_API IppStatus ippiAdd_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                                   IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiAdd_32f_C4IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                                   IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiSub_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                                   IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiSub_32f_C4IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                                   IppiSize roiSize);
// pSrcDst = pSrcDst × pSrc.
extern "C" KPLATFORM_API IppStatus ippiMul_32f_C1IR(const Ipp32f* pSrc, int srcStep, Ipp32f* pSrcDst, int srcDstStep,
                                                   IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiAddC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiAddC_32f_C4IR(const Ipp32f value[4], Ipp32f* pSrcDst, int srcDstStep,
                                                    IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiSubC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiSubC_32f_C4IR(const Ipp32f value[4], Ipp32f* pSrcDst, int srcDstStep,
                                                    IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiMulC_32f_C1IR(Ipp32f value, Ipp32f* pSrcDst, int srcDstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiMulC_32f_C4IR(const Ipp32f value[4], Ipp32f* pSrcDst, int srcDstStep,
                                                    IppiSize roiSize);
