// SPDX-License-Identifier: GPL-3.0-or-later
// Resizing and compositing beside their peers in the same process: a 6000x4000 photo resized
// to 1920x1280 (linear, cubic) and supersampled to 256 pixels against libvips' resize and
// shrink and ImageMagick's resize and scale (whose times include reading the photo's file,
// timed alone as ImageMagickRead); a 3840x2160 picture with 8-bit alpha blitted over another (over and multiply),
// on one thread and on all, against pixman's operators (one thread) and libvips' composite; a 24-megapixel Porter-Duff over against
// pixman's, on one thread and on all. Run from the optimised build:
// build-release/bench/imageops_bench.
#include <omp.h>
#include <pixman.h>
#include <vips/vips.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/vips_bench_main.h"
#include "bench/reference_tools.h"
#include "bench/vips_photos.h"
#include "kba/imageops/ipl/resize.h"
#include "kba/imageops/kim/transparent_blit_dispatch.h"
#include "kba/kim.h"
#include "platform/ipp/ippi_alpha.h"

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kScreenWidth = 3840;
constexpr int kScreenHeight = 2160;

// The photo of one benchmark.
struct Photo : BenchPhoto {
  Photo() : BenchPhoto(kPhotoWidth, kPhotoHeight) {}
};

VipsImage* VipsPhoto(const Photo& photo) { return VipsPictureOf(photo.image); }

void OursResize(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const int width = static_cast<int>(state.range(1));
  const int height = width * kPhotoHeight / kPhotoWidth;
  const Photo photo;
  const HIMAGE target = KIMCreateImage(width, height, 24);
  for (auto _ : state) IPLResize(photo.image, target, width, height, mode, 0);
  KIMDeleteImage(target);
}

void VipsResize(benchmark::State& state) {
  const int kernel = static_cast<int>(state.range(0));
  const double scale = static_cast<double>(state.range(1)) / kPhotoWidth;
  const Photo photo;
  VipsImage* in = VipsPhoto(photo);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_resize(in, &out, scale, "kernel", kernel == 1 ? VIPS_KERNEL_LINEAR : VIPS_KERNEL_CUBIC, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

void VipsShrink(benchmark::State& state) {
  const double factor = static_cast<double>(kPhotoWidth) / static_cast<double>(state.range(0));
  const Photo photo;
  VipsImage* in = VipsPhoto(photo);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_shrink(in, &out, factor, factor, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

// The photo as a PPM file for ImageMagick.
const std::filesystem::path& PhotoFile() { return PhotoPpmFile(BenchFolder(), kPhotoWidth, kPhotoHeight); }

// Filters 1 Triangle (linear) and 2 Catrom (cubic) of -resize, 3 the box means of -scale.
void ImageMagickResize(benchmark::State& state) {
  const int filter = static_cast<int>(state.range(0));
  const int width = static_cast<int>(state.range(1));
  const std::string size = std::to_string(width) + "x" + std::to_string(width * kPhotoHeight / kPhotoWidth) + "!";
  const std::string operation = filter == 3 ? "-scale " + size
                                            : std::string("-filter ") + (filter == 1 ? "Triangle" : "Catrom") + " -resize " + size;
  const std::string command = "convert " + Quoted(PhotoFile()) + " " + operation + " null:";
  for (auto _ : state) {
    if (!RunReference(command)) state.SkipWithError("convert failed");
  }
}

void ImageMagickRead(benchmark::State& state) {
  const std::string command = "convert " + Quoted(PhotoFile()) + " null:";
  for (auto _ : state) {
    if (!RunReference(command)) state.SkipWithError("convert failed");
  }
}

struct Layers {
  HIMAGE source = MakeGradientImage(kScreenWidth, kScreenHeight);
  HIMAGE backdrop = MakeGradientImage(kScreenWidth, kScreenHeight);
  HIMAGE alpha = KIMCreateImage(kScreenWidth, kScreenHeight, 8);
  Layers() {
    BYTE* bits = KIMGetBits(alpha);
    for (DWORD i = 0; i < KIMSizeImage(alpha); ++i) bits[i] = static_cast<BYTE>(i * 7);
  }
  ~Layers() {
    KIMDeleteImage(source);
    KIMDeleteImage(backdrop);
    KIMDeleteImage(alpha);
  }
};

// Arguments: the mode, threads (0 all). On one thread it does pixman's work, which runs on one.
void OursBlit(benchmark::State& state) {
  Layers layers;
  const RECT all{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  const int threads = static_cast<int>(state.range(1));
  const int every = omp_get_max_threads();
  if (threads > 0) omp_set_num_threads(threads);
  for (auto _ : state) {
    KimTransparentBlt2Fast(layers.source, layers.backdrop, layers.alpha, 0, 0, all, all, static_cast<int>(state.range(0)));
  }
  omp_set_num_threads(every);
}

// The same pictures as pixman's 32-bit pixels: the source premultiplied with its alpha.
void PixmanBlit(benchmark::State& state) {
  const int pixels = kScreenWidth * kScreenHeight;
  std::vector<uint32_t> source(static_cast<size_t>(pixels)), destination(static_cast<size_t>(pixels));
  for (int i = 0; i < pixels; ++i) {
    const uint32_t a = static_cast<uint8_t>(i * 7);
    const uint32_t c = static_cast<uint32_t>(i) & 0xFF;
    source[static_cast<size_t>(i)] = a << 24 | (c * a / 255) << 16 | (c * a / 255) << 8 | (c * a / 255);
    destination[static_cast<size_t>(i)] = 0xFF000000u | (c << 8);
  }
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenWidth, kScreenHeight, source.data(),
                                                 kScreenWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kScreenWidth, kScreenHeight, destination.data(),
                                                 kScreenWidth * 4);
  const auto op = state.range(0) == 0 ? PIXMAN_OP_OVER : PIXMAN_OP_MULTIPLY;
  for (auto _ : state) {
    pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void VipsBlit(benchmark::State& state) {
  Layers layers;
  VipsImage* colour = vips_image_new_from_memory(KIMGetBits(layers.source), KIMSizeImage(layers.source), kScreenWidth,
                                                 kScreenHeight, 3, VIPS_FORMAT_UCHAR);
  VipsImage* alpha = vips_image_new_from_memory(KIMGetBits(layers.alpha), KIMSizeImage(layers.alpha), kScreenWidth,
                                                kScreenHeight, 1, VIPS_FORMAT_UCHAR);
  VipsImage* backdrop = vips_image_new_from_memory(KIMGetBits(layers.backdrop), KIMSizeImage(layers.backdrop),
                                                   kScreenWidth, kScreenHeight, 3, VIPS_FORMAT_UCHAR);
  VipsImage* source = nullptr;
  vips_bandjoin2(colour, alpha, &source, nullptr);
  const auto mode = state.range(0) == 0 ? VIPS_BLEND_MODE_OVER : VIPS_BLEND_MODE_MULTIPLY;
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_composite2(backdrop, source, &out, mode, nullptr);
    Materialise(out);
  }
  g_object_unref(source);
  g_object_unref(colour);
  g_object_unref(alpha);
  g_object_unref(backdrop);
}

// A 24-megapixel Porter-Duff over of four-channel pixels, each with its own alpha: the
// primitive (plain alphas, type 0, and premultiplied, type 6) on one thread and on all,
// beside pixman's premultiplied over, which runs on one.
constexpr int kPorterDuffPixels = kPhotoWidth * kPhotoHeight;

std::vector<uint8_t> FourChannelPixels(int seed) {
  std::vector<uint8_t> pixels(4 * static_cast<size_t>(kPorterDuffPixels));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * (7 + seed) + (i >> 12));
  return pixels;
}

// Arguments: the alpha type, threads (0 all). The result goes over B, as pixman's goes over
// its destination, so both read two pictures and write one.
void OursPorterDuff(benchmark::State& state) {
  const std::vector<uint8_t> a = FourChannelPixels(1);
  std::vector<uint8_t> b = FourChannelPixels(2);
  const int step = 4 * kPhotoWidth;
  const auto type = static_cast<IppiAlphaType>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const int all = omp_get_max_threads();
  if (threads > 0) omp_set_num_threads(threads);
  for (auto _ : state) ippiAlphaComp_8u_AC4R(a.data(), step, b.data(), step, b.data(), step, {kPhotoWidth, kPhotoHeight}, type);
  omp_set_num_threads(all);
}

void PixmanPorterDuff(benchmark::State& state) {
  std::vector<uint8_t> a = FourChannelPixels(1), d = FourChannelPixels(2);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPhotoWidth, kPhotoHeight,
                                                 reinterpret_cast<uint32_t*>(a.data()), kPhotoWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPhotoWidth, kPhotoHeight,
                                                 reinterpret_cast<uint32_t*>(d.data()), kPhotoWidth * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kPhotoWidth, kPhotoHeight);
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// Modes of IPLResize: 1 linear, 2 cubic, 3 supersampling; libvips kernels 1 linear, 2 cubic.
BENCHMARK(OursResize)->Args({1, 1920})->Args({2, 1920})->Args({3, 256})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsResize)->Args({1, 1920})->Args({2, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsShrink)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImageMagickResize)->Args({1, 1920})->Args({2, 1920})->Args({3, 256})->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ImageMagickRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
// Mode 0 over, 13 multiply.
BENCHMARK(OursBlit)->Args({0, 1})->Args({13, 1})->Args({0, 0})->Args({13, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PixmanBlit)->Arg(0)->Arg(13)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsBlit)->Arg(0)->Arg(13)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursPorterDuff)->Args({0, 1})->Args({6, 1})->Args({0, 0})->Args({6, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PixmanPorterDuff)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarksWithVips(argc, argv); }
