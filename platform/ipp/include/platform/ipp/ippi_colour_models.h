// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions of three-channel pixels between RGB and the hue-lightness-saturation (HLS) and
// hue-saturation-value (HSV) models, and the reordering of channels, by their customary names.
// Channels come in the model's order (R, G, B; H, L, S; H, S, V); every channel uses the full
// sample range, the hue a full turn (0 to 360 degrees as 0 to 255, or 65535), rounded to
// nearest. Statuses: 0, ippStsNullPtrErr, ippStsSizeErr for a region without pixels,
// ippStsStepErr for a step that does not hold a row, ippStsChannelOrderErr for an order that
// is not a permutation; a refused call writes nothing.
#pragma once

#include "platform/ipp/ippi.h"

constexpr IppStatus ippStsChannelOrderErr = -60;

#define KELVO_IPP_COLOUR_MODEL_DECLARATIONS(type, suffix)                                                    \
  extern "C" KPLATFORM_API IppStatus ippiRGBToHLS_##suffix##_C3R(const type* pSrc, int srcStep, type* pDst,  \
                                                                 int dstStep, IppiSize roiSize);             \
  extern "C" KPLATFORM_API IppStatus ippiHLSToRGB_##suffix##_C3R(const type* pSrc, int srcStep, type* pDst,  \
                                                                 int dstStep, IppiSize roiSize);             \
  extern "C" KPLATFORM_API IppStatus ippiRGBToHSV_##suffix##_C3R(const type* pSrc, int srcStep, type* pDst,  \
                                                                 int dstStep, IppiSize roiSize);             \
  extern "C" KPLATFORM_API IppStatus ippiSwapChannels_##suffix##_C3R(const type* pSrc, int srcStep,          \
                                                                     type* pDst, int dstStep,                \
                                                                     IppiSize roiSize, const int dstOrder[3]);
KELVO_IPP_COLOUR_MODEL_DECLARATIONS(Ipp8u, 8u)
KELVO_IPP_COLOUR_MODEL_DECLARATIONS(Ipp16u, 16u)
#undef KELVO_IPP_COLOUR_MODEL_DECLARATIONS

// Colour twist: every channel c of the destination is twist[c][0] × ch0 + twist[c][1] × ch1 +
// twist[c][2] × ch2 + twist[c][3], computed in single precision, rounded to nearest and
// saturated to the sample range.
extern "C" KPLATFORM_API IppStatus ippiColorTwist32f_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                           IppiSize roiSize, const Ipp32f twist[3][4]);
extern "C" KPLATFORM_API IppStatus ippiColorTwist32f_16u_C3R(const Ipp16u* pSrc, int srcStep, Ipp16u* pDst,
                                                            int dstStep, IppiSize roiSize, const Ipp32f twist[3][4]);
