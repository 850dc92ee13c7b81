// SPDX-License-Identifier: GPL-3.0-or-later
// Colour reduction to 256 entries, as saving a photo as GIF does, beside ImageMagick reducing
// the same photo to 256 colours in the same run. Run from the optimised build:
// build-release/bench/palette_quantizer_bench.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_saving.h"

namespace {

struct Photo {
  int width;
  int height;
};
constexpr Photo kPhotos[] = {{1600, 1200}, {4000, 3000}};

const std::filesystem::path& PhotoFile(int index) {
  static std::filesystem::path paths[std::size(kPhotos)];
  if (paths[index].empty()) {
    HIMAGE image = MakePhotoImage(kPhotos[index].width, kPhotos[index].height);
    paths[index] = BenchFolder() / ("photo" + std::to_string(index) + ".bmp");
    KIMSaveImageA(image, paths[index].string().c_str(), kKimFormatBMP, 0, 0, nullptr);
    KIMDeleteImage(image);
  }
  return paths[index];
}

void FineColorConvert(benchmark::State& state) {
  const Photo photo = kPhotos[state.range(0)];
  HIMAGE source = MakePhotoImage(photo.width, photo.height);
  HIMAGE target = KIMCreateImage(photo.width, photo.height, 8);
  for (auto _ : state) {
    if (!KIMFineColorConvert(target, source, 0, 256, 0, 0, nullptr, 0)) state.SkipWithError("reduction failed");
  }
  KIMDeleteImage(target);
  KIMDeleteImage(source);
}

// The reference: ImageMagick reads the same photo and reduces it to 256 colours, without
// dithering, writing nothing.
void ImageMagickColors256(benchmark::State& state) {
  const std::vector<std::string> command = {"convert", PhotoFile(static_cast<int>(state.range(0))).string(), "+dither",
                                            "-colors", "256", "null:"};
  for (auto _ : state) {
    if (!RunReference(command)) state.SkipWithError("convert failed");
  }
}

BENCHMARK(FineColorConvert)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));
BENCHMARK(ImageMagickColors256)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
