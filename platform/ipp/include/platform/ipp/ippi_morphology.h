// SPDX-License-Identifier: GPL-3.0-or-later
// Dilation and erosion of one-channel 8-bit regions by a structuring element, by their
// customary names. The element is maskSize bytes, row by row; its non-zero entries take part.
// Dilation: dst(x, y) = the largest src(x + j − anchor.x, y + i − anchor.y) over the entries
// (i, j) that take part; erosion the smallest. As with the neighbourhood filters, the source
// pointer addresses the pixel under the destination's first pixel and the source must reach
// the element's extent beyond the region on every side. The in-place forms read the region and
// that border before they write. Statuses: 0, ippStsNullPtrErr, ippStsSizeErr for a region
// without pixels, ippStsMaskSizeErr for an element without entries, ippStsStepErr for a step
// that does not hold a row, ippStsAnchorErr for an anchor outside the element,
// ippStsMemAllocErr; a refused call writes nothing.
#pragma once

#include "platform/ipp/ippi.h"
#include "platform/ipp/ippi_filter_pattern.h"

extern "C" KPLATFORM_API IppStatus ippiDilate_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                    IppiSize dstRoiSize, const Ipp8u* pMask, IppiSize maskSize,
                                                    IppiPoint anchor);
extern "C" KPLATFORM_API IppStatus ippiErode_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep,
                                                   IppiSize dstRoiSize, const Ipp8u* pMask, IppiSize maskSize,
                                                   IppiPoint anchor);
extern "C" KPLATFORM_API IppStatus ippiDilate_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                     const Ipp8u* pMask, IppiSize maskSize, IppiPoint anchor);
extern "C" KPLATFORM_API IppStatus ippiErode_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize,
                                                    const Ipp8u* pMask, IppiSize maskSize, IppiPoint anchor);
