// SPDX-License-Identifier: GPL-3.0-or-later
// The corrections and blurs beside their peers in the same run, on a 6000 x 4000 photo-like
// picture in memory (24 bits, and its 48-bit twin): the Gaussian at sigma 1 to 40, its direct
// passes alone where the frequency domain takes over (libvips' gaussblur, OpenCV's GaussianBlur, ImageMagick's -gaussian-blur at sigma 3), the box
// blur at radius 5 and 50 (OpenCV's blur), the unsharp mask at radius 2 (libvips' sharpen,
// ImageMagick's -unsharp), the levels balance through tables (libvips' maplut), the automatic
// enhancement (ImageMagick's -auto-level), the 3 x 3 sharpen (OpenCV's filter2D), and the
// contrast mask and clarity, which have no peer; the direct and frequency-domain Gaussian side
// by side from sigma 4 to 40 (where one overtakes the other), the 7 x 7 integer convolution
// (libvips' conv at integer precision) and the wavelet noise reduction at 48 bits on one thread
// and on all (scikit-image's denoise_wavelet, timed inside its process, and G'MIC's
// denoise_haar with its file I/O). ImageMagick's times include reading and writing its files;
// MagickRead times that part alone. Run from the optimised build:
// build-rel/bench/adjustments_bench.
#include <vips/vips.h>

#include <omp.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "bench/reference_tools.h"
#include "bench/vips_photos.h"
#include "bench/bench_spawn.h"
#include "kba/imageops/convolutions.h"
#include "kba/imageops/filters/gaussian_blur.h"
#include "kba/imageops/filters/gaussian_fft.h"
#include "kba/kim.h"
#include "kba/kim_blur.h"
#include "kba/kim_exposure.h"
#include "kba/kim_levels.h"
#include "kba/kim_local_contrast.h"
#include "kba/kim_noise_reduction.h"
#include "kba/kim_sharpen.h"
#include "kba/kim_unsharp.h"

namespace {

const int kWidth = BenchWork(6000, 600);  // 600 x 400 in the smallest-work mode
const int kHeight = BenchWork(4000, 400);

// The photo at 24 bits, or its 48-bit twin (each level v as 257 v).
HIMAGE MakePicture(int bits) {
  const HIMAGE photo = MakePhotoImage(kWidth, kHeight);
  if (bits == 24) return photo;
  const HIMAGE deep = KIMCreateImage(kWidth, kHeight, 48);
  for (int y = 0; y < kHeight; ++y) {
    const BYTE* in = KIMGetBits(photo) + static_cast<size_t>(y) * KIMGetScanBytes(photo);
    auto* out = reinterpret_cast<uint16_t*>(KIMGetBits(deep) + static_cast<size_t>(y) * KIMGetScanBytes(deep));
    for (int i = 0; i < 3 * kWidth; ++i) out[i] = static_cast<uint16_t>(in[i] * 257);
  }
  KIMDeleteImage(photo);
  return deep;
}

struct Picture {
  explicit Picture(int bits) : image(MakePicture(bits)) {}
  ~Picture() { KIMDeleteImage(image); }
  HIMAGE image;
};

VipsImage* VipsOf(const Picture& picture) {
  const bool deep = KIMbpp(picture.image) == 48;
  return vips_image_new_from_memory(KIMGetBits(picture.image), KIMSizeImage(picture.image), kWidth, kHeight, 3,
                                    deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
}

cv::Mat MatOf(const Picture& picture) {
  const bool deep = KIMbpp(picture.image) == 48;
  return cv::Mat(kHeight, kWidth, deep ? CV_16UC3 : CV_8UC3, KIMGetBits(picture.image),
                 static_cast<size_t>(KIMGetScanBytes(picture.image)));
}

// The photo's file for the tools, written at first use.
std::filesystem::path PhotoPpm() {
  static const std::filesystem::path photo = BenchFolder() / "photo.ppm";
  if (!std::filesystem::exists(photo)) WritePhotoPpm(photo, kWidth, kHeight);
  return photo;
}

// `tool` running `operation` (in the tool's syntax: IN and OUT stand for the files) on the photo's file.
void Tool(benchmark::State& state, std::string operation) {
  operation.replace(operation.find("IN"), 2, Quoted(PhotoPpm()));
  operation.replace(operation.find("OUT"), 3, Quoted(BenchFolder() / "out.ppm"));
  for (auto _ : state) RunReference(operation);
}

// ImageMagick's `operation` from the photo's file into another file.
void Magick(benchmark::State& state, const std::string& operation) { Tool(state, "convert IN " + operation + " OUT"); }

// Arguments: sigma, bits per pixel.
void OursGaussian(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(1)));
  const HIMAGE target = KIMCreateImage(kWidth, kHeight, static_cast<int>(state.range(1)));
  for (auto _ : state) KimGaussianBlur(picture.image, target, static_cast<double>(state.range(0)), nullptr, nullptr);
  KIMDeleteImage(target);
}

// The direct passes alone, for the sigmas where the frequency domain takes over.
void OursGaussianDirect(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(1)));
  const HIMAGE target = KIMCreateImage(kWidth, kHeight, static_cast<int>(state.range(1)));
  CGaussianBlur job;
  job.Init(picture.image, target, static_cast<double>(state.range(0)));
  job.MakeKernel();
  for (auto _ : state) job.RunDirect(nullptr, nullptr);
  KIMDeleteImage(target);
}

// The frequency-domain passes alone, for the sigmas where the direct passes run.
void OursGaussianFft(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(1)));
  const HIMAGE target = KIMCreateImage(kWidth, kHeight, static_cast<int>(state.range(1)));
  CGaussianBlur job;
  job.Init(picture.image, target, static_cast<double>(state.range(0)));
  job.MakeKernel();
  const bool deep = state.range(1) == 48;
  for (auto _ : state) deep ? AIPGaussianFFT16(job, nullptr, nullptr) : AIPGaussianFFT8(job, nullptr, nullptr);
  KIMDeleteImage(target);
}

void VipsGaussian(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(1)));
  VipsImage* in = VipsOf(picture);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_gaussblur(in, &out, static_cast<double>(state.range(0)), nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

void OpenCvGaussian(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(1)));
  const cv::Mat in = MatOf(picture);
  cv::Mat out(in.size(), in.type());
  const double sigma = static_cast<double>(state.range(0));
  for (auto _ : state) cv::GaussianBlur(in, out, cv::Size(0, 0), sigma);
}

void MagickGaussian3(benchmark::State& state) { Magick(state, "-gaussian-blur 0x3"); }
void MagickRead(benchmark::State& state) { Magick(state, ""); }

// Argument: the radius; the cost must not grow with it.
void OursBox(benchmark::State& state) {
  const Picture picture(24);
  const HIMAGE target = KIMCreateImage(kWidth, kHeight, 24);
  for (auto _ : state) KimAIPxBlur(picture.image, 0, target, 1, static_cast<double>(state.range(0)), 0, 0, 0, 0,
                                   nullptr, nullptr);
  KIMDeleteImage(target);
}

void OpenCvBox(benchmark::State& state) {
  const Picture picture(24);
  const cv::Mat in = MatOf(picture);
  cv::Mat out(in.size(), in.type());
  const int side = 2 * static_cast<int>(state.range(0)) + 1;
  for (auto _ : state) cv::blur(in, out, cv::Size(side, side), cv::Point(-1, -1), cv::BORDER_REPLICATE);
}

// Radius 20 tenths: the Gaussian of sigma 2, amount 100 per cent, no threshold.
void OursUnsharp(benchmark::State& state) {
  const Picture picture(24);
  for (auto _ : state) KimAIPUnsharp(picture.image, 100, 20, 0, static_cast<int>(state.range(0)), 1, nullptr, nullptr);
}

void VipsSharpen(benchmark::State& state) {
  const Picture picture(24);
  VipsImage* in = VipsOf(picture);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_sharpen(in, &out, "sigma", 2.0, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

void MagickUnsharp(benchmark::State& state) { Magick(state, "-unsharp 0x2"); }

// Levels through per-channel tables (gamma 1.2, the points found), at 24 and 48 bits.
void OursLevels(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(0)));
  for (auto _ : state) KimAIPBalanceImage(picture.image, 1, 1, 1, 1.2, 1, 1, 1, -1, 0, nullptr, nullptr);
}

void VipsMaplut(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(0)));
  const bool deep = state.range(0) == 48;
  VipsImage* in = VipsOf(picture);
  const int entries = deep ? 65536 : 256;
  std::vector<uint16_t> wide(entries);
  std::vector<uint8_t> narrow(entries);
  for (int i = 0; i < entries; ++i) {
    const double v = std::pow(static_cast<double>(i) / (entries - 1), 1 / 1.2) * (entries - 1);
    wide[i] = static_cast<uint16_t>(v + 0.5), narrow[i] = static_cast<uint8_t>(v + 0.5);
  }
  VipsImage* lut = deep ? vips_image_new_from_memory(wide.data(), wide.size() * 2, entries, 1, 1, VIPS_FORMAT_USHORT)
                        : vips_image_new_from_memory(narrow.data(), narrow.size(), entries, 1, 1, VIPS_FORMAT_UCHAR);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_maplut(in, &out, lut, nullptr);
    Materialise(out);
  }
  g_object_unref(lut);
  g_object_unref(in);
}

void OursAutoEnhance(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(0)));
  for (auto _ : state) KimAIPAutoEnhance(picture.image, 1, nullptr, nullptr);
}

void MagickAutoLevel(benchmark::State& state) { Magick(state, "-auto-level"); }

void OursSharpen(benchmark::State& state) {
  const Picture picture(24);
  for (auto _ : state) KimAIPSharpen(picture.image, 1, static_cast<int>(state.range(0)), 0, nullptr, nullptr);
}

void OpenCvFilter3x3(benchmark::State& state) {
  const Picture picture(24);
  const cv::Mat in = MatOf(picture);
  cv::Mat out(in.size(), in.type());
  const float c = -0.0249f, e = -0.1079f, m = 1.5312f;
  const cv::Mat kernel = (cv::Mat_<float>(3, 3) << c, e, c, e, m, e, c, e, c);
  for (auto _ : state) cv::filter2D(in, out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
}

void OursContrastMask(benchmark::State& state) {
  const Picture picture(static_cast<int>(state.range(0)));
  for (auto _ : state) KimAIPContrastMask(picture.image, 60, 40, 1, 10, 20, nullptr, nullptr);
}

void OursClarity(benchmark::State& state) {
  const Picture picture(24);
  for (auto _ : state) KimClarify(picture.image, picture.image, 1, nullptr, nullptr);
}

// A 7 x 7 integer kernel: a sharpening centre in a ring of small weights, summing to 64.
constexpr int kKernel7[7][7] = {{1, 1, 1, 1, 1, 1, 1}, {1, 2, 2, 2, 2, 2, 1}, {1, 2, -4, -4, -4, 2, 1},
                                {1, 2, -4, 68, -4, 2, 1}, {1, 2, -4, -4, -4, 2, 1}, {1, 2, 2, 2, 2, 2, 1},
                                {1, 1, 1, 1, 1, 1, 1}};

void OursConvolve7x7(benchmark::State& state) {
  const Picture picture(24);
  const HIMAGE target = KIMCreateImage(kWidth, kHeight, 24);
  for (auto _ : state) {
    KimConvolve7x7(picture.image, target, RECT{0, 0, kWidth - 1, kHeight - 1}, kKernel7, 0, 0, 0, 64, 1, nullptr,
                   nullptr);
  }
  KIMDeleteImage(target);
}

void VipsConvolve7x7(benchmark::State& state) {
  const Picture picture(24);
  VipsImage* in = VipsOf(picture);
  double values[49];
  for (int i = 0; i < 49; ++i) values[i] = kKernel7[i / 7][i % 7];
  VipsImage* mask = vips_image_new_matrix_from_array(7, 7, values, 49);
  vips_image_set_double(mask, "scale", 64);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_conv(in, &out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
    Materialise(out);
  }
  g_object_unref(mask);
  g_object_unref(in);
}

// Arguments: threads (0 all), adaptive (which runs the channels side by side). Strength 50.
void OursWavelet48(benchmark::State& state) {
  const Picture picture(48);
  const int threads = static_cast<int>(state.range(0));
  const int all = omp_get_max_threads();
  if (threads > 0) omp_set_num_threads(threads);
  const int adaptive = static_cast<int>(state.range(1));
  for (auto _ : state) KimWaveletNoiseReduction(picture.image, 0, 50, 50, adaptive, nullptr, nullptr);
  omp_set_num_threads(all);
}

// The 48-bit picture's samples as a raw file of 16-bit words (written at first use).
std::filesystem::path DeepSamples() {
  static const std::filesystem::path path = BenchFolder() / "photo48.u16";
  if (!std::filesystem::exists(path)) {
    const Picture picture(48);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(KIMGetBits(picture.image)), KIMSizeImage(picture.image));
  }
  return path;
}

// scikit-image's denoise_wavelet (BayesShrink, three levels, every channel) on the same
// samples; the time of the call alone, as the script measures it.
void SkimageWavelet48(benchmark::State& state) {
  const std::filesystem::path samples = DeepSamples();
  const std::filesystem::path timing = BenchFolder() / "skimage-ms.txt";
  const std::string script =
      "import sys, time, numpy as np\n"
      "from skimage.restoration import denoise_wavelet\n"
      "a = np.fromfile(sys.argv[1], dtype=np.uint16).reshape(" + std::to_string(kHeight) + ", " +
      std::to_string(kWidth) + ", 3) / 65535.0\n"
      "t = time.perf_counter()\n"
      "denoise_wavelet(a, wavelet_levels=3, channel_axis=-1, rescale_sigma=True)\n"
      "open(sys.argv[2], 'w').write(str((time.perf_counter() - t) * 1000))\n";
  for (auto _ : state) {
    SpawnAndWait({"/usr/bin/python3", "-c", script, samples.string(), timing.string()}, true);
    double ms = 0;
    std::ifstream(timing) >> ms;
    state.SetIterationTime(ms / 1000);
  }
}

// G'MIC's Haar wavelet thresholding (three scales, no cycle spinning) of the 24-bit photo's file.
void GmicWavelet(benchmark::State& state) { Tool(state, "gmic -v - IN denoise_haar 1.4,3,1 o OUT"); }
void GmicRead(benchmark::State& state) { Tool(state, "gmic -v - IN o OUT"); }

#define BENCH_MS(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCH_MS(OursGaussian)->ArgsProduct({{1, 3, 4, 10, 20, 30, 40}, {24, 48}});
BENCH_MS(OursGaussianDirect)->ArgsProduct({{3, 4, 5, 6, 8, 10, 20, 40}, {24, 48}});
BENCH_MS(OursGaussianFft)->ArgsProduct({{3, 4, 5, 6, 8, 10, 20, 40}, {24, 48}});
BENCH_MS(VipsGaussian)->ArgsProduct({{1, 3, 4, 5, 6, 8, 10, 20, 30, 40}, {24, 48}});
BENCH_MS(OpenCvGaussian)->ArgsProduct({{1, 3, 10, 30}, {24, 48}});
BENCH_MS(MagickGaussian3)->Iterations(BenchIterations(1));
BENCH_MS(MagickRead)->Iterations(BenchIterations(2));
BENCH_MS(OursBox)->Arg(5)->Arg(50);
BENCH_MS(OpenCvBox)->Arg(5)->Arg(50);
BENCH_MS(OursUnsharp)->Arg(0)->Arg(1);
BENCH_MS(VipsSharpen);
BENCH_MS(MagickUnsharp)->Iterations(BenchIterations(1));
BENCH_MS(OursLevels)->Arg(24)->Arg(48);
BENCH_MS(VipsMaplut)->Arg(24)->Arg(48);
BENCH_MS(OursAutoEnhance)->Arg(24)->Arg(48);
BENCH_MS(MagickAutoLevel)->Iterations(BenchIterations(1));
BENCH_MS(OursSharpen)->Arg(1)->Arg(0);
BENCH_MS(OpenCvFilter3x3);
BENCH_MS(OursContrastMask)->Arg(24)->Arg(48);
BENCH_MS(OursClarity);
BENCH_MS(OursConvolve7x7);
BENCH_MS(VipsConvolve7x7);
BENCH_MS(OursWavelet48)->ArgsProduct({{1, 0}, {0, 1}});
BENCHMARK(SkimageWavelet48)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(BenchIterations(1));
BENCH_MS(GmicWavelet)->Iterations(BenchIterations(1));
BENCH_MS(GmicRead)->Iterations(BenchIterations(2));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
