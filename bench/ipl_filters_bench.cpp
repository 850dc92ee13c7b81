// SPDX-License-Identifier: GPL-3.0-or-later
// The IPL layer's per-pixel and neighbourhood operations and its Fourier transform beside their
// peers in the same run: NOT and a constant added on a 24-megapixel picture against libvips'
// linear (memory bandwidth), box means of 15 and 51 pixels against libvips' separable
// convolution (our cost must not grow with the size), the 5 x 5 median against libvips' rank
// filter, and forward transforms of 4096 x 4000 and 6000 x 4000 floats against FFTW's own
// single-precision plan with as many threads (the same library, without our gathering and
// packing) and numpy's rfft2 (one thread, timed inside its own process). Run from the optimised build: build-release/bench/ipl_filters_bench.
#include <fftw3.h>
#include <omp.h>
#include <vips/vips.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/vips_bench_main.h"
#include "bench/reference_tools.h"
#include "bench/vips_photos.h"
#include "kba/imageops/ipl/arithmetic_exports.h"
#include "kba/imageops/ipl/neighbourhood.h"
#include "kba/imageops/ipl/real_fft.h"
#include "kba/kim.h"

namespace {

const int kWidth = BenchWork(6000, 600);  // 600 x 400 in the smallest-work mode
const int kHeight = BenchWork(4000, 400);

struct Photo : BenchPhoto {
  Photo() : BenchPhoto(kWidth, kHeight) {}
};

VipsImage* VipsPhoto(const Photo& photo) { return VipsPictureOf(photo.image); }

// ---- Per-pixel operations: 0 NOT, 1 a constant added ----

void OursPerPixel(benchmark::State& state) {
  const Photo photo;
  const HIMAGE target = KIMCreateImage(kWidth, kHeight, 24);
  for (auto _ : state) state.range(0) == 0 ? IPLNot(photo.image, target) : IPLAddS(photo.image, target, 40);
  KIMDeleteImage(target);
}

void VipsPerPixel(benchmark::State& state) {
  const Photo photo;
  VipsImage* in = VipsPhoto(photo);
  const double a = state.range(0) == 0 ? -1 : 1, b = state.range(0) == 0 ? 255 : 40;
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_linear1(in, &out, a, b, "uchar", TRUE, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

// ---- Box mean and median ----

void OursBox(benchmark::State& state) {
  const Photo photo;
  const HIMAGE target = KIMCreateImage(kWidth, kHeight, 24);
  for (auto _ : state) IPLBlurCenter(photo.image, target, static_cast<int>(state.range(0)));
  KIMDeleteImage(target);
}

void VipsBox(benchmark::State& state) {
  const Photo photo;
  VipsImage* in = VipsPhoto(photo);
  const int size = static_cast<int>(state.range(0));
  VipsImage* mask = vips_image_new_matrix(size, 1);
  for (int i = 0; i < size; ++i) *VIPS_MATRIX(mask, i, 0) = 1;
  vips_image_set_double(mask, "scale", size);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_convsep(in, &out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
    Materialise(out);
  }
  g_object_unref(mask);
  g_object_unref(in);
}

void OursMedian(benchmark::State& state) {
  const Photo photo;
  for (auto _ : state) KIMDeleteImage(IPLMedianFilter(photo.image, 5, 5, 2, 2));
}

void VipsMedian(benchmark::State& state) {
  const Photo photo;
  VipsImage* in = VipsPhoto(photo);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_rank(in, &out, 5, 5, 12, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

// ---- Forward Fourier transforms of one float plane ----

struct Plane {
  int width, height;
  IplImage* source;
  IplImage* target;
  Plane(int w, int h) : width(w), height(h) {
    source = ownCreateImageHeader(1, 0, IPL_DEPTH_32F, "Gray", "GRAY", 0, 0, 8, w, h, nullptr, nullptr, nullptr, nullptr);
    target = ownCreateImageHeader(1, 0, IPL_DEPTH_32F, "Gray", "GRAY", 0, 0, 8, w, h, nullptr, nullptr, nullptr, nullptr);
    iplAllocateImageFP(source, 0, 0);
    iplAllocateImageFP(target, 0, 0);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<float*>(source->imageData + static_cast<int64_t>(y) * source->widthStep);
      for (int x = 0; x < w; ++x) row[x] = static_cast<float>((x * 7 + y * 13) % 255);
    }
  }
  ~Plane() {
    iplDeallocate(source, IPL_IMAGE_ALL);
    iplDeallocate(target, IPL_IMAGE_ALL);
  }
};

void OursFft(benchmark::State& state) {
  Plane plane(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) iplRealFft2D(plane.source, plane.target, 1, nullptr);
}

// FFTW alone with as many threads: planning (estimate) and the transform, as ours does for
// each call.
void FftwPlan(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  float* in = fftwf_alloc_real(static_cast<size_t>(w) * h);
  fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(w / 2 + 1) * h);
  for (int64_t i = 0; i < static_cast<int64_t>(w) * h; ++i) in[i] = static_cast<float>(i % 255);
  fftwf_init_threads();
  fftwf_plan_with_nthreads(omp_get_max_threads());
  for (auto _ : state) {
    fftwf_plan plan = fftwf_plan_dft_r2c_2d(h, w, in, out, FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
  }
  fftwf_free(in);
  fftwf_free(out);
}

// numpy's rfft2 of float32 data, timed in its own process over three runs (best reported as
// the iteration's manual time). Debian's interpreter, which the install script gives numpy.
void NumpyFft(benchmark::State& state) {
  const std::string w = std::to_string(state.range(0)), h = std::to_string(state.range(1));
  const auto result = BenchFolder() / "numpy.txt";
  const std::string script = "import numpy as np,time\n"
                             "a=(np.arange(" + w + "*" + h + ")%255).astype(np.float32).reshape(" + h + "," + w + ")\n"
                             "best=1e9\n"
                             "for _ in range(3):\n"
                             " t=time.perf_counter(); np.fft.rfft2(a); best=min(best,time.perf_counter()-t)\n"
                             "open('" + result.string() + "','w').write(str(best))\n";
  for (auto _ : state) {
    if (!RunReference("/usr/bin/python3 -c \"" + script + "\"")) {
      state.SkipWithError("python3 with numpy failed");
      return;
    }
    std::ifstream in(result);
    double seconds = 0;
    in >> seconds;
    state.SetIterationTime(seconds);
  }
}

}  // namespace

BENCHMARK(OursPerPixel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsPerPixel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursBox)->Arg(15)->Arg(51)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsBox)->Arg(15)->Arg(51)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursMedian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsMedian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursFft)->Args({4096, 4000})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FftwPlan)->Args({4096, 4000})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NumpyFft)->Args({4096, 4000})->Args({6000, 4000})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(1));

int main(int argc, char** argv) { return RunLibraryBenchmarksWithVips(argc, argv); }
