// SPDX-License-Identifier: GPL-3.0-or-later
// Real forward transforms on FFTW: each channel is gathered into FFTW's input block, transformed
// by a plan for its size and direction, then its half spectrum is written in the packed layout.
// Planning is costly next to a short transform and FFTW's planner is not thread-safe, so each
// set-up makes its plans once, under the planner's lock, and keeps them; executing a kept
// plan on new blocks (allocated by FFTW, so aligned alike) is safe from any thread. Large transforms share their work out over the cores
// with FFTW's OpenMP threads.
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

namespace {

std::mutex& PlannerLock() {
  static std::mutex lock;
  return lock;
}

// The forward and inverse plans of one set-up, made on first use.
struct Plans {
  Plans() = default;
  Plans(const Plans&) = delete;
  Plans& operator=(const Plans&) = delete;
  ~Plans() {
    const std::lock_guard<std::mutex> hold(PlannerLock());
    if (forward) fftwf_destroy_plan(forward);
    if (inverse) fftwf_destroy_plan(inverse);
  }
  std::mutex lock;
  fftwf_plan forward = nullptr;
  fftwf_plan inverse = nullptr;
};

}  // namespace

struct IppiFFTSpec_R_32f {
  IppiSize size;
  int flag = 0;
  mutable Plans plans{};
};
struct IppiDFTSpec_R_32f {
  IppiSize size;
  mutable Plans plans{};
};

namespace {

using kp::ipp::Row;

// Transforms of fewer points run on one thread.
constexpr int64_t kThreadedPoints = int64_t{1} << 18;

// The set-up's plan for its direction, made for blocks like the given ones.
fftwf_plan PlanFor(Plans& plans, bool forward, IppiSize size, float* real, fftwf_complex* spectrum) {
  const std::lock_guard<std::mutex> mine(plans.lock);
  fftwf_plan& plan = forward ? plans.forward : plans.inverse;
  if (plan) return plan;
  const std::lock_guard<std::mutex> planner(PlannerLock());
  static const bool threads = fftwf_init_threads() != 0;
  if (threads) {
    const int64_t points = static_cast<int64_t>(size.width) * size.height;
    fftwf_plan_with_nthreads(forward && points >= kThreadedPoints ? omp_get_max_threads() : 1);
  }
  plan = forward ? fftwf_plan_dft_r2c_2d(size.height, size.width, real, spectrum, FFTW_ESTIMATE)
                 : fftwf_plan_dft_c2r_2d(size.height, size.width, spectrum, real, FFTW_ESTIMATE);
  return plan;
}

struct FftwFree {
  void operator()(void* block) const { fftwf_free(block); }
};

// The channel in FFTW's input block through FFTW into the packed layout; false when no plan
// could be made.
bool TransformChannel(Plans& plans, const Ipp32f* source, int source_step, IppiSize size, Ipp32f* target,
                      int target_step, int channels, int channel, fftwf_complex* spectrum, float* input) {
  const int w = size.width, h = size.height, half = w / 2 + 1;
  const fftwf_plan plan = PlanFor(plans, true, size, input, spectrum);
  if (!plan) return false;
  const bool parallel = static_cast<int64_t>(w) * h >= kThreadedPoints;
#pragma omp parallel for schedule(static) if (parallel)
  for (int y = 0; y < h; ++y) {
    const Ipp32f* in = Row(source, source_step, y);
    float* out = input + static_cast<int64_t>(y) * w;
    for (int x = 0; x < w; ++x) out[x] = in[x * channels + channel];
  }
  fftwf_execute_dft_r2c(plan, input, spectrum);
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
  return true;
}

IppStatus Forward(const Ipp32f* source, int source_step, Ipp32f* target, int target_step, IppiSize size,
                  Plans& plans, int channels, int transformed) {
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
    if (!TransformChannel(plans, source, source_step, size, target, target_step, channels, c, spectrum.get(),
                          input.get())) {
      return ippStsMemAllocErr;
    }
  }
  return ippStsNoErr;
}

// Whether packed column `column` of a width `w` holds a real sequence down the rows (the
// coefficients of x frequency 0 and, for even widths, w / 2).
bool RealColumn(int column, int w) { return column == 0 || (w % 2 == 0 && column == w - 1); }

// Coefficient (r, k), 0 <= k <= w / 2, of channel `channel` of a packed spectrum; the real
// columns give the lower half of their rows from the upper by conjugate symmetry.
void Unpacked(const Ipp32f* packed, int step, IppiSize size, int channels, int channel, int r, int k, float* out) {
  const int w = size.width, h = size.height;
  const auto get = [&](int row, int column) { return Row(packed, step, row)[column * channels + channel]; };
  if (k == 0 || (w % 2 == 0 && k == w / 2)) {
    const int column = k == 0 ? 0 : w - 1;
    const bool upper = 2 * r <= h;
    const int j = upper ? r : h - r;
    if (j == 0 || (h % 2 == 0 && 2 * j == h)) {
      out[0] = get(j == 0 ? 0 : h - 1, column);
      out[1] = 0;
    } else {
      out[0] = get(2 * j - 1, column);
      out[1] = upper ? get(2 * j, column) : -get(2 * j, column);
    }
    return;
  }
  out[0] = get(r, 2 * k - 1);
  out[1] = get(r, 2 * k);
}

IppStatus Inverse(const Ipp32f* source, int source_step, Ipp32f* target, int target_step,
                  const IppiFFTSpec_R_32f* spec, int channels) {
  if (!source || !target || !spec) return ippStsNullPtrErr;
  const IppiSize size = spec->size;
  const int64_t row = static_cast<int64_t>(size.width) * channels * static_cast<int64_t>(sizeof(Ipp32f));
  if (source_step < row || target_step < row) return ippStsStepErr;
  const int w = size.width, h = size.height, half = w / 2 + 1;
  const int64_t points = static_cast<int64_t>(w) * h;
  std::unique_ptr<float, FftwFree> output(static_cast<float*>(fftwf_malloc(sizeof(float) * points)));
  std::unique_ptr<fftwf_complex, FftwFree> spectrum(
      static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * half * h)));
  if (!output || !spectrum) return ippStsMemAllocErr;
  const float scale = (spec->flag & IPP_FFT_DIV_INV_BY_N) ? 1.0f / static_cast<float>(points) : 1.0f;
  for (int c = 0; c < channels; ++c) {
    const fftwf_plan plan = PlanFor(spec->plans, false, size, output.get(), spectrum.get());
    if (!plan) return ippStsMemAllocErr;
    for (int r = 0; r < h; ++r) {
      for (int k = 0; k < half; ++k) Unpacked(source, source_step, size, channels, c, r, k, spectrum.get()[int64_t{r} * half + k]);
    }
    fftwf_execute_dft_c2r(plan, spectrum.get(), output.get());
    for (int y = 0; y < h; ++y) {
      Ipp32f* out = Row(target, target_step, y);
      const float* in = output.get() + static_cast<int64_t>(y) * w;
      for (int x = 0; x < w; ++x) out[x * channels + c] = in[x] * scale;
    }
  }
  return ippStsNoErr;
}

// Complex products position by position: pairs along the rows, pairs down the real columns, and
// the lone real coefficients of those columns multiplied as reals.
IppStatus MultiplyPacked(const Ipp32f* a, int a_step, const Ipp32f* b, int b_step, Ipp32f* d, int d_step,
                         IppiSize size, int channels) {
  if (!a || !b || !d) return ippStsNullPtrErr;
  if (size.width <= 0 || size.height <= 0) return ippStsSizeErr;
  const int64_t row = static_cast<int64_t>(size.width) * channels * static_cast<int64_t>(sizeof(Ipp32f));
  if (a_step < row || b_step < row || d_step < row) return ippStsStepErr;
  const int w = size.width, h = size.height;
  const auto at = [&](const Ipp32f* p, int step, int r, int column, int c) {
    return Row(p, step, r)[column * channels + c];
  };
  const auto put = [&](int r, int column, int c, float value) { Row(d, d_step, r)[column * channels + c] = value; };
  // (re, im) at two positions of each spectrum into the same positions of the product.
  const auto pair = [&](int r0, int c0, int r1, int c1, int c) {
    const float ar = at(a, a_step, r0, c0, c), ai = at(a, a_step, r1, c1, c);
    const float br = at(b, b_step, r0, c0, c), bi = at(b, b_step, r1, c1, c);
    put(r0, c0, c, ar * br - ai * bi);
    put(r1, c1, c, ar * bi + ai * br);
  };
  for (int c = 0; c < channels; ++c) {
    for (int column = 0; column < w; ++column) {
      if (!RealColumn(column, w)) continue;
      put(0, column, c, at(a, a_step, 0, column, c) * at(b, b_step, 0, column, c));
      for (int j = 1; j <= (h - 1) / 2; ++j) pair(2 * j - 1, column, 2 * j, column, c);
      if (h % 2 == 0 && h > 1) put(h - 1, column, c, at(a, a_step, h - 1, column, c) * at(b, b_step, h - 1, column, c));
    }
    for (int r = 0; r < h; ++r) {
      for (int k = 1; k <= (w - 1) / 2; ++k) pair(r, 2 * k - 1, r, 2 * k, c);
    }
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

IppStatus ippiFFTInitAlloc_R_32f(IppiFFTSpec_R_32f** spec, int orderX, int orderY, int flag, IppHintAlgorithm) {
  if (orderX < 0 || orderY < 0 || orderX > 30 || orderY > 30) return ippStsBadArgErr;
  const IppStatus status = Make(spec, IppiSize{1 << orderX, 1 << orderY});
  if (status == ippStsNoErr) (*spec)->flag = flag;
  return status;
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
    return Forward(pSrc, srcStep, pDst, dstStep, pFFTSpec->size, pFFTSpec->plans, channels, transformed);                       \
  }                                                                                                            \
  IppStatus ippiDFTFwd_RToPack_32f_##layout(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,        \
                                            const IppiDFTSpec_R_32f* pDFTSpec, Ipp8u*) {                        \
    if (!pDFTSpec) return ippStsNullPtrErr;                                                                    \
    return Forward(pSrc, srcStep, pDst, dstStep, pDFTSpec->size, pDFTSpec->plans, channels, transformed);                       \
  }
#define KELVO_IPP_FFT_INVERSE_FORMS(layout, channels)                                                        \
  IppStatus ippiFFTInv_PackToR_32f_##layout(const Ipp32f* pSrc, int srcStep, Ipp32f* pDst, int dstStep,        \
                                            const IppiFFTSpec_R_32f* pFFTSpec, Ipp8u*) {                        \
    return Inverse(pSrc, srcStep, pDst, dstStep, pFFTSpec, channels);                                          \
  }                                                                                                            \
  IppStatus ippiMulPack_32f_##layout(const Ipp32f* pSrc1, int src1Step, const Ipp32f* pSrc2, int src2Step,     \
                                     Ipp32f* pDst, int dstStep, IppiSize roiSize) {                            \
    return MultiplyPacked(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, roiSize, channels);                 \
  }
KELVO_IPP_FFT_INVERSE_FORMS(C1R, 1)
KELVO_IPP_FFT_INVERSE_FORMS(C3R, 3)
#undef KELVO_IPP_FFT_INVERSE_FORMS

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
