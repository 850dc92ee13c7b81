// SPDX-License-Identifier: GPL-3.0-or-later
// Porter-Duff compositing of two image regions by the customary names, the masked copies that
// write a result only where a mask is set, and the in-place AND of two 8-bit planes.
//
// With the alphas a of A and b of B as fractions of full scale, each operator weighs A by Fa
// and B by Fb: over (1, 1 - a), in (b, 0), out (1 - b, 0), atop (b, 1 - a), xor (1 - b, 1 - a),
// plus (1, 1). Plain types give Fa a A + Fb b B (a premultiplied result), premultiplied types
// take A and B as already multiplied by their alphas and give Fa A + Fb B; the resulting alpha
// is Fa a + Fb b. Results are rounded to nearest and saturate at full scale.
//
// AlphaCompC takes one constant alpha per source and composites every channel of its layout
// (AC4 leaves the destination's fourth channel alone). AlphaComp AC4 takes each pixel's alpha
// from its fourth channel and writes the resulting alpha there; AP4 does the same on four
// planes per image (colour planes 0 to 2, alpha plane 3). The destination may be a source.
// Statuses: ippStsNullPtrErr, ippStsSizeErr for a region without pixels, ippStsStepErr for a
// step shorter than a row, ippStsBadArgErr for an unknown alpha type; a refused call writes
// nothing.
#pragma once

#include "platform/ipp/ippi.h"

enum IppiAlphaType {
  ippAlphaOver = 0,
  ippAlphaIn = 1,
  ippAlphaOut = 2,
  ippAlphaATop = 3,
  ippAlphaXor = 4,
  ippAlphaPlus = 5,
  ippAlphaOverPremul = 6,
  ippAlphaInPremul = 7,
  ippAlphaOutPremul = 8,
  ippAlphaATopPremul = 9,
  ippAlphaXorPremul = 10,
  ippAlphaPlusPremul = 11,
};

#define KELVO_IPP_ALPHA_CONSTANT(type, suffix, layout)                                                          \
  extern "C" KPLATFORM_API IppStatus ippiAlphaCompC_##suffix##_##layout(                                        \
      const type* pSrc1, int src1Step, type alpha1, const type* pSrc2, int src2Step, type alpha2, type* pDst,   \
      int dstStep, IppiSize roiSize, IppiAlphaType alphaType);
#define KELVO_IPP_ALPHA_DECLARATIONS(type, suffix)                                                              \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, C1R)                                                                   \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, C3R)                                                                   \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, C4R)                                                                   \
  KELVO_IPP_ALPHA_CONSTANT(type, suffix, AC4R)                                                                  \
  extern "C" KPLATFORM_API IppStatus ippiAlphaComp_##suffix##_AC4R(const type* pSrc1, int src1Step,            \
                                                                   const type* pSrc2, int src2Step, type* pDst, \
                                                                   int dstStep, IppiSize roiSize,               \
                                                                   IppiAlphaType alphaType);                    \
  extern "C" KPLATFORM_API IppStatus ippiAlphaComp_##suffix##_AP4R(                                             \
      const type* const pSrc1[4], int src1Step, const type* const pSrc2[4], int src2Step, type* const pDst[4],  \
      int dstStep, IppiSize roiSize, IppiAlphaType alphaType);
KELVO_IPP_ALPHA_DECLARATIONS(Ipp8u, 8u)
KELVO_IPP_ALPHA_DECLARATIONS(Ipp16u, 16u)
#undef KELVO_IPP_ALPHA_DECLARATIONS
#undef KELVO_IPP_ALPHA_CONSTANT

// Copies the pixels whose mask byte is not 0 (AC4: three channels of each such pixel).
#define KELVO_IPP_MASKED_COPY(type, suffix, layout)                                                            \
  extern "C" KPLATFORM_API IppStatus ippiCopy_##suffix##_##layout(const type* pSrc, int srcStep, type* pDst,   \
                                                                  int dstStep, IppiSize roiSize,               \
                                                                  const Ipp8u* pMask, int maskStep);
#define KELVO_IPP_MASKED_COPIES(type, suffix) \
  KELVO_IPP_MASKED_COPY(type, suffix, C1MR)   \
  KELVO_IPP_MASKED_COPY(type, suffix, C3MR)   \
  KELVO_IPP_MASKED_COPY(type, suffix, C4MR)   \
  KELVO_IPP_MASKED_COPY(type, suffix, AC4MR)
KELVO_IPP_MASKED_COPIES(Ipp8u, 8u)
KELVO_IPP_MASKED_COPIES(Ipp16s, 16s)
#undef KELVO_IPP_MASKED_COPIES
#undef KELVO_IPP_MASKED_COPY

// pSrcDst = pSrcDst & pSrc.
extern "C" KPLATFORM_API IppStatus ippiAnd_8u_C1IR(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst, int srcDstStep,
                                                   IppiSize roiSize);
