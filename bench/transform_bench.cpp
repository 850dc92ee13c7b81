// SPDX-License-Identifier: GPL-3.0-or-later
// The transforms beside their peers in the same run: a 24-megapixel photo resized to 6
// megapixels with Lanczos-3 against libvips' resize in the same process (and vipsthumbnail on
// the photo's file, whose time includes reading it), mirrored in place against libvips'
// flip, and a 24-megapixel JPEG file turned a quarter on disk against jpegtran. Run from the
// optimised build: build-rel/bench/transform_bench.
#include <vips/vips.h>

#include <filesystem>
#include <string>

#include "bench/bench_images.h"
#include "bench/vips_bench_main.h"
#include "bench/reference_tools.h"
#include "bench/vips_photos.h"
#include "kba/imageops/geometric_transforms.h"
#include "kba/kim.h"
#include "kba/kim_file_transforms.h"
#include "kba/kim_resample.h"

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kLanczos3 = 16;

struct Photo : BenchPhoto {
  Photo() : BenchPhoto(kPhotoWidth, kPhotoHeight) {}
};

void OursLanczos3(benchmark::State& state) {
  const Photo photo;
  const HIMAGE target = KIMCreateImage(kPhotoWidth / 2, kPhotoHeight / 2, 24);
  for (auto _ : state) J58ResizeImage(photo.image, target, kLanczos3, nullptr, nullptr);
  KIMDeleteImage(target);
}

void VipsLanczos3(benchmark::State& state) {
  const Photo photo;
  VipsImage* in = VipsPictureOf(photo.image);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_resize(in, &out, 0.5, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

// The photo as a PPM file and as a JPEG file, written once.
const std::filesystem::path& PhotoFile() { return PhotoPpmFile(BenchFolder(), kPhotoWidth, kPhotoHeight); }

const std::filesystem::path& JpegFile() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path file = BenchFolder() / "photo.jpg";
    RunReference("cjpeg -quality 90 -outfile " + Quoted(file) + " " + Quoted(PhotoFile()));
    return file;
  }();
  return path;
}

void Vipsthumbnail(benchmark::State& state) {
  const std::string command =
      "vipsthumbnail " + Quoted(PhotoFile()) + " --size 3000x2000 -o " + Quoted(BenchFolder() / "thumbnail.v");
  for (auto _ : state) {
    if (!RunReference(command)) state.SkipWithError("vipsthumbnail failed");
  }
}

void OursFlip(benchmark::State& state) {
  const Photo photo;
  for (auto _ : state) KIMFlipImage(photo.image, 1);
}

void VipsFlip(benchmark::State& state) {
  const Photo photo;
  VipsImage* in = VipsPictureOf(photo.image);
  for (auto _ : state) {
    VipsImage* out = nullptr;
    vips_flip(in, &out, VIPS_DIRECTION_HORIZONTAL, nullptr);
    Materialise(out);
  }
  g_object_unref(in);
}

void OursJpegQuarterTurn(benchmark::State& state) {
  const std::wstring source = JpegFile().wstring(), target = (BenchFolder() / "ours.jpg").wstring();
  for (auto _ : state) {
    if (!KimTransformBitmapW(source.c_str(), target.c_str(), 3, 0, 0)) state.SkipWithError("transform failed");
  }
}

void JpegtranQuarterTurn(benchmark::State& state) {
  const std::string command =
      "jpegtran -copy all -rotate 90 -trim -outfile " + Quoted(BenchFolder() / "peer.jpg") + " " + Quoted(JpegFile());
  for (auto _ : state) {
    if (!RunReference(command)) state.SkipWithError("jpegtran failed");
  }
}

}  // namespace

BENCHMARK(OursLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsLanczos3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursFlip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsFlip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursJpegQuarterTurn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(JpegtranQuarterTurn)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return RunLibraryBenchmarksWithVips(argc, argv); }
