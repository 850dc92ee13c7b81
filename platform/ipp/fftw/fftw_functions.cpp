// SPDX-License-Identifier: GPL-3.0-or-later
// The FFTW functions that the Fourier transforms call, forwarded to FFTW's single-precision
// library and its OpenMP threads library, loaded on the first transform instead of linked: few
// processes run a transform, and the two libraries cost every process's start their mapping and
// a thousand symbol bindings. Without them no plan is made and no block allocated, so every
// transform answers its allocation failure; nothing else calls these forwarders then.
#include <fftw3.h>

#include "platform/win/library_functions.h"

namespace {

#define KP_FFTW_FUNCTIONS(X)                                                                               \
  X(fftwf_init_threads) X(fftwf_plan_with_nthreads) X(fftwf_plan_dft_r2c_2d) X(fftwf_plan_dft_c2r_2d)      \
  X(fftwf_execute_dft_r2c) X(fftwf_execute_dft_c2r) X(fftwf_destroy_plan) X(fftwf_malloc) X(fftwf_free)

struct FftwFunctions {
  KP_FFTW_FUNCTIONS(KP_FUNCTION_SLOT)
};

KP_FUNCTION_TABLE(FftwFunctions, Fftw, KP_FFTW_FUNCTIONS, L"" KP_FFTW_FILE, L"" KP_FFTW_THREADS_FILE)

}  // namespace

// Plans and blocks exist only once the library is loaded, so the calls that take one reach
// the library without asking again whether it is present.
void* fftwf_malloc(size_t bytes) { return kp::CallOrZero<Fftw, &FftwFunctions::fftwf_malloc>(bytes); }
void fftwf_free(void* block) {
  if (block) Fftw()->fftwf_free(block);
}
int fftwf_init_threads() { return kp::CallOrZero<Fftw, &FftwFunctions::fftwf_init_threads>(); }
void fftwf_plan_with_nthreads(int threads) { kp::CallOrZero<Fftw, &FftwFunctions::fftwf_plan_with_nthreads>(threads); }
fftwf_plan fftwf_plan_dft_r2c_2d(int rows, int columns, float* in, fftwf_complex* out, unsigned flags) {
  return kp::CallOrZero<Fftw, &FftwFunctions::fftwf_plan_dft_r2c_2d>(rows, columns, in, out, flags);
}
fftwf_plan fftwf_plan_dft_c2r_2d(int rows, int columns, fftwf_complex* in, float* out, unsigned flags) {
  return kp::CallOrZero<Fftw, &FftwFunctions::fftwf_plan_dft_c2r_2d>(rows, columns, in, out, flags);
}
void fftwf_execute_dft_r2c(const fftwf_plan plan, float* in, fftwf_complex* out) {
  Fftw()->fftwf_execute_dft_r2c(plan, in, out);
}
void fftwf_execute_dft_c2r(const fftwf_plan plan, fftwf_complex* in, float* out) {
  Fftw()->fftwf_execute_dft_c2r(plan, in, out);
}
void fftwf_destroy_plan(fftwf_plan plan) { Fftw()->fftwf_destroy_plan(plan); }
