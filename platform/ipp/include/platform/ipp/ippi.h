// SPDX-License-Identifier: GPL-3.0-or-later
// The image primitives that the image operations call by their customary names: aligned
// image memory, copies between channel layouts, constant fills, alpha compositing, scaled
// multiplication and square-pixel resampling. Arguments come in the customary order
// (source pointer and row step, destination pointer and row step, region size); every
// function answers an IppStatus, 0 on success and negative on refusal. Row steps are in
// bytes; regions never reach outside the memory the steps and sizes describe.
#pragma once

#include <cstdint>

#include "platform/win/export.h"

using Ipp8u = uint8_t;
using Ipp16u = uint16_t;
using Ipp16s = int16_t;
using Ipp32s = int32_t;
using Ipp32f = float;
using Ipp64f = double;

struct IppiSize {
  int width;
  int height;
};

struct IppiRect {
  int x;
  int y;
  int width;
  int height;
};

using IppStatus = int;
constexpr IppStatus ippStsNoErr = 0;
constexpr IppStatus ippStsBadArgErr = -5;
constexpr IppStatus ippStsSizeErr = -6;
constexpr IppStatus ippStsNullPtrErr = -8;
constexpr IppStatus ippStsMemAllocErr = -9;
constexpr IppStatus ippStsStepErr = -14;
constexpr IppStatus ippStsInterpolationErr = -22;
constexpr IppStatus ippStsResizeFactorErr = -23;

// Interpolation codes of the resampling; the smooth-edge bit may be or-ed into any of them.
constexpr int IPPI_INTER_NN = 1;
constexpr int IPPI_INTER_LINEAR = 2;
constexpr int IPPI_INTER_CUBIC = 4;
constexpr int IPPI_INTER_SUPER = 8;
constexpr int IPPI_SMOOTH_EDGE = static_cast<int>(0x80000000u);

// ---- Memory: rows start 32-byte aligned; the step answered is the padded row size ----

extern "C" KPLATFORM_API Ipp8u* ippiMalloc_8u_C1(int width, int height, int* step);
extern "C" KPLATFORM_API Ipp32f* ippiMalloc_32f_C1(int width, int height, int* step);
// Null is allowed.
extern "C" KPLATFORM_API void ippiFree(void* block);

// ---- Square-pixel resampling ----
//
// Destination pixel x (counted from the destination's first column) shows the source at
// (x + 0.5 - xShift) / xFactor - 0.5, and likewise down the rows. Only pixels inside the
// destination region are written, and only pixels inside the source region (cut to the
// source size) are read: samples beyond its edges repeat the edge. Nearest neighbour picks
// the closest sample; linear and cubic (Catmull-Rom) interpolate when growing and widen
// their filter by the reduction when shrinking, so no sample is skipped; supersampling
// averages the area each destination pixel covers (linear where an axis grows). Integer
// supersampling reductions give the exact rounded mean of each block.

// The bytes of the work buffer that the resize wants for these regions.
extern "C" KPLATFORM_API IppStatus ippiResizeGetBufSize(IppiRect srcROI, IppiRect dstROI, int nChannel,
                                                       int interpolation, int* pSize);
extern "C" KPLATFORM_API IppStatus ippiResizeSqrPixel_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep,
                                                            IppiRect srcROI, Ipp8u* pDst, int dstStep,
                                                            IppiRect dstROI, double xFactor, double yFactor,
                                                            double xShift, double yShift, int interpolation,
                                                            Ipp8u* pBuffer);
extern "C" KPLATFORM_API IppStatus ippiResizeSqrPixel_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep,
                                                            IppiRect srcROI, Ipp8u* pDst, int dstStep,
                                                            IppiRect dstROI, double xFactor, double yFactor,
                                                            double xShift, double yShift, int interpolation,
                                                            Ipp8u* pBuffer);
extern "C" KPLATFORM_API IppStatus ippiResizeSqrPixel_16u_C1R(const Ipp16u* pSrc, IppiSize srcSize, int srcStep,
                                                             IppiRect srcROI, Ipp16u* pDst, int dstStep,
                                                             IppiRect dstROI, double xFactor, double yFactor,
                                                             double xShift, double yShift, int interpolation,
                                                             Ipp8u* pBuffer);
extern "C" KPLATFORM_API IppStatus ippiResizeSqrPixel_16u_C3R(const Ipp16u* pSrc, IppiSize srcSize, int srcStep,
                                                             IppiRect srcROI, Ipp16u* pDst, int dstStep,
                                                             IppiRect dstROI, double xFactor, double yFactor,
                                                             double xShift, double yShift, int interpolation,
                                                             Ipp8u* pBuffer);

// The older form of the same resampling: the source region scaled by the factors into the
// destination's first dstRoiSize pixels, centres of the pixels mapped onto each other (no
// shift), with a work buffer of its own. ippStsMemAllocErr when that cannot be had.
extern "C" KPLATFORM_API IppStatus ippiResize_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI,
                                                    Ipp8u* pDst, int dstStep, IppiSize dstRoiSize, double xFactor,
                                                    double yFactor, int interpolation);

// ---- Copies between channel layouts ----
//
// Layouts: C1, C3, C4 one, three or four interleaved channels; AC4 four channels whose fourth
// (alpha) is neither read nor written; CR the one channel that both pointers address (the
// pointers point at that channel of the first pixel). Steps must hold every copied sample.
#define KELVO_IPP_COPY_DECLARATION(type, suffix, layout)                                                   \
  extern "C" KPLATFORM_API IppStatus ippiCopy_##suffix##_##layout(const type* pSrc, int srcStep, type* pDst, \
                                                                  int dstStep, IppiSize roiSize);
#define KELVO_IPP_COPY_DECLARATIONS(type, suffix)                                                          \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C1R)                                                            \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C3R)                                                            \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C4R)                                                            \
  KELVO_IPP_COPY_DECLARATION(type, suffix, AC4R)                                                           \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C1C3R)                                                          \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C1C4R)                                                          \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C3C1R)                                                          \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C4C1R)                                                          \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C3CR)                                                           \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C4CR)                                                           \
  KELVO_IPP_COPY_DECLARATION(type, suffix, AC4C3R)                                                         \
  KELVO_IPP_COPY_DECLARATION(type, suffix, C3AC4R)
KELVO_IPP_COPY_DECLARATIONS(Ipp8u, 8u)
KELVO_IPP_COPY_DECLARATIONS(Ipp16s, 16s)
KELVO_IPP_COPY_DECLARATIONS(Ipp32f, 32f)
#undef KELVO_IPP_COPY_DECLARATIONS
#undef KELVO_IPP_COPY_DECLARATION

// ---- Multiplication scaled by the full sample value ----
//
// dst = a x b / full scale (255 or 65535), rounded to nearest. MulCScale multiplies by one
// constant per channel (value holds one per channel of the layout); I forms work in place.
#define KELVO_IPP_MUL_DECLARATIONS(type, suffix, layout)                                                        \
  extern "C" KPLATFORM_API IppStatus ippiMulCScale_##suffix##_##layout##R(                                      \
      const type* pSrc, int srcStep, const type value[], type* pDst, int dstStep, IppiSize roiSize);            \
  extern "C" KPLATFORM_API IppStatus ippiMulCScale_##suffix##_##layout##IR(const type value[], type* pSrcDst,   \
                                                                           int srcDstStep, IppiSize roiSize);   \
  extern "C" KPLATFORM_API IppStatus ippiMulScale_##suffix##_##layout##R(const type* pSrc1, int src1Step,        \
                                                                         const type* pSrc2, int src2Step,       \
                                                                         type* pDst, int dstStep, IppiSize roiSize);
#define KELVO_IPP_MUL_LAYOUTS(type, suffix)       \
  KELVO_IPP_MUL_DECLARATIONS(type, suffix, C1)    \
  KELVO_IPP_MUL_DECLARATIONS(type, suffix, C3)    \
  KELVO_IPP_MUL_DECLARATIONS(type, suffix, C4)    \
  KELVO_IPP_MUL_DECLARATIONS(type, suffix, AC4)
KELVO_IPP_MUL_LAYOUTS(Ipp8u, 8u)
KELVO_IPP_MUL_LAYOUTS(Ipp16u, 16u)
#undef KELVO_IPP_MUL_LAYOUTS
#undef KELVO_IPP_MUL_DECLARATIONS
// pSrcDst = pSrcDst x pSrc / full scale, in place.
extern "C" KPLATFORM_API IppStatus ippiMulScale_8u_C1IR(const Ipp8u* pSrc, int srcStep, Ipp8u* pSrcDst,
                                                       int srcDstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiMulScale_16u_C1IR(const Ipp16u* pSrc, int srcStep, Ipp16u* pSrcDst,
                                                        int srcDstStep, IppiSize roiSize);
