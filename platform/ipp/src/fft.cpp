// SPDX-License-Identifier: GPL-3.0-or-later
// Real forward transforms on FFTW: each channel is gathered into FFTW's input block, planned
// (FFTW's planner is not thread-safe, so planning and destroying plans hold one lock) and
// transformed outside the lock, then its half spectrum is written in the packed layout. Large
// transforms share their work out over the cores with FFTW's OpenMP threads.
#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

#include <omp.h>
#include <new>

#include "platform/ipp/ippi_fft.h"
#include "platform/ipp/src/rows.h"

struct IppiFFTSpec_R_32f {
  IppiSize size;
};
struct IppiDFTSpec_R_32f {
  IppiSize size;
};

namespace {

using kp::ipp::Row;

std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

// Transforms of fewer points run on one thread.
constexpr int64_t kThreadedPoints = int64_t{1} << 18;

// A plan for the blocks (under the planner's lock), with threads for large transforms.
fftwf_plan MakePlan(IppiSize size, float* input, fftwf_complex* spectrum) {
  const std::lock_guard<std::mutex> hold(PlannerLock());
  static const bool threads = fftwf_init_threads() != 0;
  if (threads) {
    const int64_t points = static_cast<int64_t>(size.width) * size.height;
    fftwf_plan_with_nthreads(points >= kThreadedPoints ? omp_get_max_threads() : 1);
  }
  return fftwf_plan_dft_r2c_2d(size.height, size.width, input, spectrum, FFTW_ESTIMATE);
}

struct FftwFree {
  void operator()(void* block) const { fftwf_free(block); }
};

// The channel in FFTW's input block (filled after planning: planning may write it) through
// FFTW into the packed layout.
void TransformChannel(const Ipp32f* source, int source_step, IppiSize size, Ipp32f* target, int target_step,
                      int channels, int channel, fftwf_complex* spectrum, float* input) {
  const int w = size.width, h = size.height, half = w / 2 + 1;
  const fftwf_plan plan = MakePlan(size, input, spectrum);
  const bool parallel = static_cast<int64_t>(w) * h >= kThreadedPoints;
#pragma omp parallel for schedule(static) if (parallel)
  for (int y = 0; y < h; ++y) {
    const Ipp32f* in = Row(source, source_step, y);
    float* out = input + static_cast<int64_t>(y) * w;
    for (int x = 0; x < w; ++x) out[x] = in[x * channels + channel];
  }
  fftwf_execute(plan);
  {
    const std::lock_guard<std::mutex> hold(PlannerLock());
    fftwf_destroy_plan(plan);
  }
  const auto at = [&](int r, int k) -> const fftwf_complex& { return spectrum[static_cast<int64_t>(r) * half + k]; };
  const auto put = [&](int r, int column, float value) { Row(target, target_step, r)[column * channels + channel] = value; };
  // Columns 0 and (for even widths) w / 2 are real sequences down the rows, packed alike.
  const auto pack_column = [&](int k, int column) {
    put(0, column, at(0, k)[0]);
    for (int j = 1; j <= (h - 1) / 2; ++j) {
      put(2 * j - 1, column, at(j, k)[0]);
      put(2 * j, column, at(j, k)[1]);
    }
    if (h % 2 == 0 && h > 1) put(h - 1, column, at(h / 2, k)[0]);
  };
  pack_column(0, 0);
  if (w % 2 == 0 && w > 1) pack_column(w / 2, w - 1);
#pragma omp parallel for schedule(static) if (parallel)
  for (int r = 0; r < h; ++r) {
    for (int k = 1; k <= (w - 1) / 2; ++k) {
      put(r, 2 * k - 1, at(r, k)[0]);
      put(r, 2 * k, at(r, k)[1]);
    }
  }
}

IppStatus Forward(const Ipp32f* source, int source_step, Ipp32f* target, int target_step, IppiSize size,
                  int channels, int transformed) {
  if (!source || !target) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  const int64_t row = static_cast<int64_t>(size.width) * channels * static_cast<int64_t>(sizeof(Ipp32f));
  if (source_step < row || target_step < row) return ippStsStepErr;
  const int64_t points = static_cast<int64_t>(size.width) * size.height;
  const int64_t half = static_cast<int64_t>(size.width / 2 + 1) * size.height;
  std::unique_ptr<float, FftwFree> input(static_cast<float*>(fftwf_malloc(sizeof(float) * points)));
  std::unique_ptr<fftwf_complex, FftwFree> spectrum(
      static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * half)));
  if (!input || !spectrum) return ippStsMemAllocErr;
  for (int c = 0; c < transformed; ++c) {
    TransformChannel(source, source_step, size, target, target_step, channels, c, spectrum.get(), input.get());
  }
  return ippStsNoErr;
}

template <typename Spec>
IppStatus Make(Spec** spec, IppiSize size) {
  if (!spec) return ippStsNullPtrErr;
  *spec = nullptr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  *spec = new (std::nothrow) Spec{size};
  return *spec ? ippStsNoErr : ippStsMemAllocErr;
}

template <typename Spec>
IppStatus BufferSize(const Spec* spec, int* size) {
  if (!spec || !size) return ippStsNullPtrErr;
  *size = 0;  // FFTW keeps its own work memory
  return ippStsNoErr;
}

template <typename In>
IppStatus ToFloat(const In* source, int source_step, Ipp32f* target, int target_step, IppiSize size, int channels) {
  if (!source || !target) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  if (source_step < static_cast<int64_t>(size.width) * channels * static_cast<int64_t>(sizeof(In)) ||
      target_step < static_cast<int64_t>(size.width) * channels * 4) {
    return ippStsStepErr;
  }
  for (int y = 0; y < size.height; ++y) {
    const In* in = Row(source, source_step, y);
    Ipp32f* out = Row(target, target_step, y);
    for (int i = 0; i < size.width * channels; ++i) out[i] = static_cast<Ipp32f>(in[i]);
  }
  return ippStsNoErr;
}

}  // namespace

IppStatus ippiFFTInitAlloc_R_32f(IppiFFTSpec_R_32f** spec, int orderX, int orderY, int, IppHintAlgorithm) {
  if (orderX < 0 || orderY < 0 || orderX > 30 || orderY > 30) return ippStsBadArgErr;
  return Make(spec, IppiSize{1 << orderX, 1 << orderY});
}
IppStatus ippiFFTGetBufSize_R_32f(const IppiFFTSpec_R_32f* spec, int* size) { return BufferSize(spec, size); }
IppStatus ippiFFTFree_R_32f(IppiFFTSpec_R_32f* spec) {
  delete spec;
  return ippStsNoErr;
}
IppStatus ippiDFTInitAlloc_R_32f(IppiDFTSpec_R_32f** spec, IppiSize size, int, IppHintAlgorithm) {
  return Make(spec, size);
}
IppStatus ippiDFTGetBufSize_R_32f(const IppiDFTSpec_R_32f* spec, int* size) { return BufferSize(spec, size); }
IppStatus ippiDFTFree_R_32f(IppiDFTSpec_R_32f* spec) {
  delete spec;
  return ippStsNoErr;
}

#define KELVO_IPP_FFT_FORMS(layout, channels, transformed)                                                     \
  IppStatus ippiFFTFwd_RToPack_32f_##layout(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,        \
                                            const IppiFFTSpec_R_32f* pFFTSpec, Ipp8u*) {                        \
    if (!pFFTSpec) return ippStsNullPtrErr;                                                                    \
    return Forward(pSrc, srcStep, pDst, dstStep, pFFTSpec->size, channels, transformed);                       \
  }                                                                                                            \
  IppStatus ippiDFTFwd_RToPack_32f_##layout(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,        \
                                            const IppiDFTSpec_R_32f* pDFTSpec, Ipp8u*) {                        \
    if (!pDFTSpec) return ippStsNullPtrErr;                                                                    \
    return Forward(pSrc, srcStep, pDst, dstStep, pDFTSpec->size, channels, transformed);                       \
  }
KELVO_IPP_FFT_FORMS(C1R, 1, 1)
KELVO_IPP_FFT_FORMS(C3R, 3, 3)
KELVO_IPP_FFT_FORMS(C4R, 4, 4)
KELVO_IPP_FFT_FORMS(AC4R, 4, 3)

IppStatus ippiConvert_8u32f_C1R(const Ipp8u* s, int ss, Ipp32f* d, int ds, IppiSize size) {
  return ToFloat(s, ss, d, ds, size, 1);
}
IppStatus ippiConvert_8u32f_C3R(const Ipp8u* s, int ss, Ipp32f* d, int ds, IppiSize size) {
  return ToFloat(s, ss, d, ds, size, 3);
}
IppStatus ippiConvert_8u32f_C4R(const Ipp8u* s, int ss, Ipp32f* d, int ds, IppiSize size) {
  return ToFloat(s, ss, d, ds, size, 4);
}
IppStatus ippiConvert_16u32f_C1R(const Ipp16u* s, int ss, Ipp32f* d, int ds, IppiSize size) {
  return ToFloat(s, ss, d, ds, size, 1);
}
IppStatus ippiConvert_16u32f_C3R(const Ipp16u* s, int ss, Ipp32f* d, int ds, IppiSize size) {
  return ToFloat(s, ss, d, ds, size, 3);
}
