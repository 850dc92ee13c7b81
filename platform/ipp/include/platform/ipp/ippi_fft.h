// SPDX-License-Identifier: GPL-3.0-or-later
// Forward Fourier transforms of real images into the packed real-complex layout, by their
// customary names: FFT set-ups for power-of-two sizes (orders), DFT set-ups for any size. For a
// W x H transform the packed result holds, row r, columns 2k - 1 and 2k, the real and imaginary
// parts of coefficient (r, k) for 0 < k < W / 2 (k <= (W - 1) / 2); column
// 0 (and column W - 1 when W is even, for k = W / 2) holds that column's coefficients down the
// rows as Re(0), Re(1), Im(1), Re(2), Im(2), ... and, when H is even, Re(H / 2) last. The
// forward transform is not normalised (flag IPP_FFT_DIV_INV_BY_N divides only an inverse).
// The arithmetic runs on FFTW in single precision; planning is serialised, transforms run
// concurrently. C3, C4 and AC4 forms transform each channel (AC4 leaves the fourth alone).
#pragma once

#include "platform/ipp/ippi.h"

constexpr int IPP_FFT_DIV_FWD_BY_N = 1;
constexpr int IPP_FFT_DIV_INV_BY_N = 2;
constexpr int IPP_FFT_DIV_BY_SQRTN = 4;
constexpr int IPP_FFT_NODIV_BY_ANY = 8;
enum IppHintAlgorithm { ippAlgHintNone = 0, ippAlgHintFast = 1, ippAlgHintAccurate = 2 };

struct IppiFFTSpec_R_32f;
struct IppiDFTSpec_R_32f;

extern "C" KPLATFORM_API IppStatus ippiFFTInitAlloc_R_32f(IppiFFTSpec_R_32f** pFFTSpec, int orderX, int orderY,
                                                         int flag, IppHintAlgorithm hint);
extern "C" KPLATFORM_API IppStatus ippiFFTGetBufSize_R_32f(const IppiFFTSpec_R_32f* pFFTSpec, int* pSize);
extern "C" KPLATFORM_API IppStatus ippiFFTFree_R_32f(IppiFFTSpec_R_32f* pFFTSpec);
extern "C" KPLATFORM_API IppStatus ippiDFTInitAlloc_R_32f(IppiDFTSpec_R_32f** pDFTSpec, IppiSize roiSize, int flag,
                                                         IppHintAlgorithm hint);
extern "C" KPLATFORM_API IppStatus ippiDFTGetBufSize_R_32f(const IppiDFTSpec_R_32f* pDFTSpec, int* pSize);
extern "C" KPLATFORM_API IppStatus ippiDFTFree_R_32f(IppiDFTSpec_R_32f* pDFTSpec);

#define KELVO_IPP_FFT_DECLARATIONS(layout)                                                                   \
  extern "C" KPLATFORM_API IppStatus ippiFFTFwd_RToPack_32f_##layout(const Ipp32f* pSrc, int srcStep,       \
                                                                    Ipp32f* pDst, int dstStep,              \
                                                                    const IppiFFTSpec_R_32f* pFFTSpec,      \
                                                                    Ipp8u* pBuffer);                        \
  extern "C" KPLATFORM_API IppStatus ippiDFTFwd_RToPack_32f_##layout(const Ipp32f* pSrc, int srcStep,       \
                                                                    Ipp32f* pDst, int dstStep,              \
                                                                    const IppiDFTSpec_R_32f* pDFTSpec,      \
                                                                    Ipp8u* pBuffer);
KELVO_IPP_FFT_DECLARATIONS(C1R)
KELVO_IPP_FFT_DECLARATIONS(C3R)
KELVO_IPP_FFT_DECLARATIONS(C4R)
KELVO_IPP_FFT_DECLARATIONS(AC4R)
#undef KELVO_IPP_FFT_DECLARATIONS

// The inverse of an FFT set-up's forward transform, from the packed layout back to real
// samples, divided by W x H when the set-up was made with IPP_FFT_DIV_INV_BY_N; and the
// element-wise complex product of two packed spectra of the same size.
#define KELVO_IPP_FFT_INVERSE_DECLARATIONS(layout)                                                           \
  extern "C" KPLATFORM_API IppStatus ippiFFTInv_PackToR_32f_##layout(const Ipp32f* pSrc, int srcStep,       \
                                                                    Ipp32f* pDst, int dstStep,              \
                                                                    const IppiFFTSpec_R_32f* pFFTSpec,      \
                                                                    Ipp8u* pBuffer);                        \
  extern "C" KPLATFORM_API IppStatus ippiMulPack_32f_##layout(const Ipp32f* pSrc1, int src1Step,            \
                                                             const Ipp32f* pSrc2, int src2Step,             \
                                                             Ipp32f* pDst, int dstStep, IppiSize roiSize);
KELVO_IPP_FFT_INVERSE_DECLARATIONS(C1R)
KELVO_IPP_FFT_INVERSE_DECLARATIONS(C3R)
#undef KELVO_IPP_FFT_INVERSE_DECLARATIONS

// Conversions of integer samples to floats.
extern "C" KPLATFORM_API IppStatus ippiConvert_8u32f_C1R(const Ipp8u* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                                        IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiConvert_8u32f_C3R(const Ipp8u* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                                        IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiConvert_8u32f_C4R(const Ipp8u* pSrc, int srcStep, Ipp32f* pDst, int dstStep,
                                                        IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiConvert_16u32f_C1R(const Ipp16u* pSrc, int srcStep, Ipp32f* pDst,
                                                         int dstStep, IppiSize roiSize);
extern "C" KPLATFORM_API IppStatus ippiConvert_16u32f_C3R(const Ipp16u* pSrc, int srcStep, Ipp32f* pDst,
                                                         int dstStep, IppiSize roiSize);
