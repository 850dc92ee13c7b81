// SPDX-License-Identifier: GPL-3.0-or-later
// Test patterns (the Jaehne ring pattern and an intensity ramp) and neighbourhood filters (box
// mean and an integer kernel with a divisor), by their customary names and in the customary
// argument order. The filters read every source pixel the mask covers: the caller's source
// pointer addresses the pixel under the destination's first pixel, and the source must reach
// the mask's extent beyond the region on every side. Every function answers an IppStatus: 0
// on success, ippStsNullPtrErr for a null pointer, ippStsSizeErr for a region without pixels,
// ippStsMaskSizeErr for a mask without pixels, ippStsStepErr for a row step that does not hold
// one row of the region (negative steps are refused), ippStsAnchorErr for an anchor outside
// the mask, ippStsDivisorErr for a zero divisor, ippStsBadArgErr for an unknown ramp axis. A
// refused call writes nothing.
#pragma once

#include "platform/ipp/ippi.h"
#include "platform/ipp/ippi_set_mirror_not.h"

struct IppiPoint {
  int x;
  int y;
};

constexpr IppStatus ippStsMaskSizeErr = -33;
constexpr IppStatus ippStsAnchorErr = -34;
constexpr IppStatus ippStsDivisorErr = -51;

// ---- Test patterns ----
// Jaehne: concentric rings whose frequency rises with the distance from the region's centre,
// sin(pi/2 × (x2² + y2²) / height) with x2 = x − (width − 1) / 2 and y2 = y − (height − 1) / 2,
// mapped from [−1, 1] onto the whole integer range (float: [0, 1]); every channel alike.
#define KELVO_IPP_JAEHNE_DECLARATION(type, suffix, layout) \
  extern "C" KPLATFORM_API IppStatus ippiImageJaehne_##suffix##_##layout(type* pDst, int dstStep, IppiSize roiSize);
KELVO_IPP_JAEHNE_DECLARATION(Ipp8u, 8u, C1R)
KELVO_IPP_JAEHNE_DECLARATION(Ipp8u, 8u, C3R)
KELVO_IPP_JAEHNE_DECLARATION(Ipp16u, 16u, C1R)
KELVO_IPP_JAEHNE_DECLARATION(Ipp16u, 16u, C3R)
KELVO_IPP_JAEHNE_DECLARATION(Ipp32f, 32f, C1R)
KELVO_IPP_JAEHNE_DECLARATION(Ipp32f, 32f, C4R)
#undef KELVO_IPP_JAEHNE_DECLARATION

// Ramp: offset + slope × x (ippAxsHorizontal), × y (ippAxsVertical) or × x × y (ippAxsBoth),
// computed in single precision; integer results are rounded to nearest and saturated.
#define KELVO_IPP_RAMP_DECLARATION(type, suffix, layout)                                                 \
  extern "C" KPLATFORM_API IppStatus ippiImageRamp_##suffix##_##layout(type* pDst, int dstStep,          \
                                                                       IppiSize roiSize, float offset,   \
                                                                       float slope, IppiAxis axis);
KELVO_IPP_RAMP_DECLARATION(Ipp8u, 8u, C1R)
KELVO_IPP_RAMP_DECLARATION(Ipp8u, 8u, C3R)
KELVO_IPP_RAMP_DECLARATION(Ipp16u, 16u, C1R)
KELVO_IPP_RAMP_DECLARATION(Ipp16u, 16u, C3R)
KELVO_IPP_RAMP_DECLARATION(Ipp32f, 32f, C1R)
KELVO_IPP_RAMP_DECLARATION(Ipp32f, 32f, C4R)
#undef KELVO_IPP_RAMP_DECLARATION

// ---- Box mean: each destination pixel is the mean of the mask placed with its anchor on the
// pixel; integers rounded to nearest (halves up). AC4R leaves the fourth channel as it was. ----
#define KELVO_IPP_BOX_DECLARATION(type, suffix, layout)                                                  \
  extern "C" KPLATFORM_API IppStatus ippiFilterBox_##suffix##_##layout(                                  \
      const type* pSrc, int srcStep, type* pDst, int dstStep, IppiSize dstRoiSize, IppiSize maskSize,    \
      IppiPoint anchor);
KELVO_IPP_BOX_DECLARATION(Ipp8u, 8u, C1R)
KELVO_IPP_BOX_DECLARATION(Ipp8u, 8u, C3R)
KELVO_IPP_BOX_DECLARATION(Ipp8u, 8u, C4R)
KELVO_IPP_BOX_DECLARATION(Ipp8u, 8u, AC4R)
KELVO_IPP_BOX_DECLARATION(Ipp16u, 16u, C1R)
KELVO_IPP_BOX_DECLARATION(Ipp16u, 16u, C3R)
KELVO_IPP_BOX_DECLARATION(Ipp16u, 16u, C4R)
KELVO_IPP_BOX_DECLARATION(Ipp16u, 16u, AC4R)
KELVO_IPP_BOX_DECLARATION(Ipp32f, 32f, C1R)
KELVO_IPP_BOX_DECLARATION(Ipp32f, 32f, AC4R)
#undef KELVO_IPP_BOX_DECLARATION

// ---- Integer kernel: dst(x, y) = Σ kernel[i][j] × src(x + anchor.x − j, y + anchor.y − i) /
// divisor (a convolution: the kernel is applied turned by half a turn), summed exactly, rounded
// to nearest (halves away from zero) and saturated. Kernel rows are kernelSize.width long. ----
#define KELVO_IPP_FILTER_DECLARATION(type, suffix, layout)                                               \
  extern "C" KPLATFORM_API IppStatus ippiFilter_##suffix##_##layout(                                     \
      const type* pSrc, int srcStep, type* pDst, int dstStep, IppiSize dstRoiSize, const Ipp32s* pKernel, \
      IppiSize kernelSize, IppiPoint anchor, int divisor);
KELVO_IPP_FILTER_DECLARATION(Ipp8u, 8u, C1R)
KELVO_IPP_FILTER_DECLARATION(Ipp8u, 8u, C3R)
KELVO_IPP_FILTER_DECLARATION(Ipp16u, 16u, C1R)
KELVO_IPP_FILTER_DECLARATION(Ipp16u, 16u, C3R)
#undef KELVO_IPP_FILTER_DECLARATION

// ---- Sharpening: the fixed 3 x 3 kernel, 16/8 at the centre and −1/8 at the eight neighbours,
// rounded and saturated as the integer kernel is. The source reaches one pixel beyond the
// region on every side. ----
extern "C" KPLATFORM_API IppStatus ippiFilterSharpen_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                           IppiSize dstRoiSize);
extern "C" KPLATFORM_API IppStatus ippiFilterSharpen_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                           IppiSize dstRoiSize);
