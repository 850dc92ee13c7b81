// SPDX-License-Identifier: GPL-3.0-or-later
// Per-sample arithmetic, logic and thresholds of image regions into a destination region, by
// the customary names and in the customary argument order. Layouts: C1, C3 and C4 one, three
// or four interleaved channels; AC4 four channels whose fourth is neither read nor written.
// Constant forms take one constant per channel (C1 a single value). Integer sums and
// differences saturate to the sample range; only the scale factor 0 is supported. The
// destination may be one of the sources (the same region, in place). Statuses: 0,
// ippStsNullPtrErr, ippStsSizeErr for a region without pixels, ippStsStepErr for a step that
// does not hold a row, ippStsBadArgErr for another scale factor; a refused call writes nothing.
#pragma once

#include "platform/ipp/ippi.h"

// dst = src1 + src2; Sub: dst = src2 - src1 (the second source minus the first).
#define KELVO_IPP_PAIR_DECLARATIONS(type, suffix, layout)                                                    \
  extern "C" KPLATFORM_API IppStatus ippiAdd_##suffix##_##layout##RSfs(const type* pSrc1, int src1Step,      \
                                                                      const type* pSrc2, int src2Step,       \
                                                                      type* pDst, int dstStep,               \
                                                                      IppiSize roiSize, int scaleFactor);    \
  extern "C" KPLATFORM_API IppStatus ippiSub_##suffix##_##layout##RSfs(const type* pSrc1, int src1Step,      \
                                                                      const type* pSrc2, int src2Step,       \
                                                                      type* pDst, int dstStep,               \
                                                                      IppiSize roiSize, int scaleFactor);
// dst = src1 AND src2.
#define KELVO_IPP_AND_DECLARATION(type, suffix, layout)                                                      \
  extern "C" KPLATFORM_API IppStatus ippiAnd_##suffix##_##layout##R(const type* pSrc1, int src1Step,          \
                                                                   const type* pSrc2, int src2Step,           \
                                                                   type* pDst, int dstStep, IppiSize roiSize);
// dst = src + value, src - value (saturating).
#define KELVO_IPP_CONSTANT_SFS_DECLARATIONS(type, suffix, layout, value_type)                                 \
  extern "C" KPLATFORM_API IppStatus ippiAddC_##suffix##_##layout##RSfs(const type* pSrc, int srcStep,        \
                                                                       value_type value, type* pDst,          \
                                                                       int dstStep, IppiSize roiSize,         \
                                                                       int scaleFactor);                      \
  extern "C" KPLATFORM_API IppStatus ippiSubC_##suffix##_##layout##RSfs(const type* pSrc, int srcStep,        \
                                                                       value_type value, type* pDst,          \
                                                                       int dstStep, IppiSize roiSize,         \
                                                                       int scaleFactor);
// dst = src AND value, src XOR value.
#define KELVO_IPP_LOGIC_DECLARATIONS(type, suffix, layout, value_type)                                       \
  extern "C" KPLATFORM_API IppStatus ippiAndC_##suffix##_##layout##R(const type* pSrc, int srcStep,           \
                                                                    value_type value, type* pDst,             \
                                                                    int dstStep, IppiSize roiSize);           \
  extern "C" KPLATFORM_API IppStatus ippiXorC_##suffix##_##layout##R(const type* pSrc, int srcStep,           \
                                                                    value_type value, type* pDst,             \
                                                                    int dstStep, IppiSize roiSize);
#define KELVO_IPP_SAMPLE_LAYOUTS(type, suffix)                          \
  KELVO_IPP_AND_DECLARATION(type, suffix, C1)                           \
  KELVO_IPP_AND_DECLARATION(type, suffix, C3)                           \
  KELVO_IPP_AND_DECLARATION(type, suffix, C4)                           \
  KELVO_IPP_AND_DECLARATION(type, suffix, AC4)                          \
  KELVO_IPP_PAIR_DECLARATIONS(type, suffix, C1)                         \
  KELVO_IPP_PAIR_DECLARATIONS(type, suffix, C3)                         \
  KELVO_IPP_PAIR_DECLARATIONS(type, suffix, C4)                         \
  KELVO_IPP_PAIR_DECLARATIONS(type, suffix, AC4)                        \
  KELVO_IPP_CONSTANT_SFS_DECLARATIONS(type, suffix, C1, type)           \
  KELVO_IPP_CONSTANT_SFS_DECLARATIONS(type, suffix, C3, const type*)    \
  KELVO_IPP_CONSTANT_SFS_DECLARATIONS(type, suffix, C4, const type*)    \
  KELVO_IPP_CONSTANT_SFS_DECLARATIONS(type, suffix, AC4, const type*)   \
  KELVO_IPP_LOGIC_DECLARATIONS(type, suffix, C1, type)                  \
  KELVO_IPP_LOGIC_DECLARATIONS(type, suffix, C3, const type*)           \
  KELVO_IPP_LOGIC_DECLARATIONS(type, suffix, C4, const type*)           \
  KELVO_IPP_LOGIC_DECLARATIONS(type, suffix, AC4, const type*)
KELVO_IPP_SAMPLE_LAYOUTS(Ipp8u, 8u)
KELVO_IPP_SAMPLE_LAYOUTS(Ipp16u, 16u)
#undef KELVO_IPP_SAMPLE_LAYOUTS
#undef KELVO_IPP_LOGIC_DECLARATIONS
#undef KELVO_IPP_CONSTANT_SFS_DECLARATIONS
#undef KELVO_IPP_PAIR_DECLARATIONS
#undef KELVO_IPP_AND_DECLARATION

// Thresholds: LTVal writes value where src < threshold, GTVal where src > threshold; other
// samples are copied. One threshold and value per channel (C1 single values).
#define KELVO_IPP_THRESHOLD_DECLARATIONS(layout, value_type)                                                  \
  extern "C" KPLATFORM_API IppStatus ippiThreshold_LTVal_8u_##layout##R(const Ipp8u* pSrc, int srcStep,       \
                                                                       Ipp8u* pDst, int dstStep,              \
                                                                       IppiSize roiSize, value_type threshold, \
                                                                       value_type value);                     \
  extern "C" KPLATFORM_API IppStatus ippiThreshold_GTVal_8u_##layout##R(const Ipp8u* pSrc, int srcStep,       \
                                                                       Ipp8u* pDst, int dstStep,              \
                                                                       IppiSize roiSize, value_type threshold, \
                                                                       value_type value);
// In place: pSrcDst takes the value where it is below (LTVal) or above (GTVal) the threshold.
extern "C" KPLATFORM_API IppStatus ippiThreshold_LTVal_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                              Ipp8u threshold, Ipp8u value);
extern "C" KPLATFORM_API IppStatus ippiThreshold_GTVal_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                              Ipp8u threshold, Ipp8u value);
extern "C" KPLATFORM_API IppStatus ippiThreshold_GTVal_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst,
                                                              int dstStep, IppiSize roiSize, Ipp16u threshold,
                                                              Ipp16u value);
KELVO_IPP_THRESHOLD_DECLARATIONS(C1, Ipp8u)
KELVO_IPP_THRESHOLD_DECLARATIONS(C3, const Ipp8u*)
KELVO_IPP_THRESHOLD_DECLARATIONS(C4, const Ipp8u*)
KELVO_IPP_THRESHOLD_DECLARATIONS(AC4, const Ipp8u*)
#undef KELVO_IPP_THRESHOLD_DECLARATIONS

// Lookup through key intervals: a sample v with levels[k] <= v < levels[k + 1] becomes
// values[k]; samples outside every interval are copied. C3 takes one table per channel.
extern "C" KPLATFORM_API IppStatus ippiLUT_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                 IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                                                 int nLevels);
extern "C" KPLATFORM_API IppStatus ippiLUT_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                 IppiSize roiSize, const Ipp32s* pValues[3],
                                                 const Ipp32s* pLevels[3], int nLevels[3]);
extern "C" KPLATFORM_API IppStatus ippiLUT_16u_C1R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                                  IppiSize roiSize, const Ipp32s* pValues, const Ipp32s* pLevels,
                                                  int nLevels);
extern "C" KPLATFORM_API IppStatus ippiLUT_16u_C3R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst, int dstStep,
                                                  IppiSize roiSize, const Ipp32s* pValues[3],
                                                  const Ipp32s* pLevels[3], int nLevels[3]);
