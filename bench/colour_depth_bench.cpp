// SPDX-License-Identifier: GPL-3.0-or-later
// Colour depth conversion and flood fill of 24-megapixel photos beside the reference tools
// reading the same photo in the same run (the tools' times include reading the file): 24 to
// 8 bits with 256 colours and Floyd-Steinberg dithering against ImageMagick and pngquant, and a
// flood fill at tolerance 0 (the mask alone, and the editor's fill of it) against ImageMagick's. Run from the optimised build:
// build-release/bench/colour_depth_bench.
#include <string>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "bench/reference_tools.h"
#include "kba/imageops/kim/colour_depth.h"
#include "kba/imageops/kim/fills.h"
#include "kba/kim.h"
#include "kba/kim_fills.h"
#include "kba/kim_magic_wand.h"
#include "kba/kim_saving.h"

namespace {

const int kWidth = BenchWork(6000, 600);  // 600 x 400 in the smallest-work mode
const int kHeight = BenchWork(4000, 400);

// The photo and the maze as files for the tools, written once.
struct Files {
  std::filesystem::path photo = BenchFolder() / "photo.bmp";
  std::filesystem::path photo_png = BenchFolder() / "photo.png";
  std::filesystem::path maze = BenchFolder() / "maze.bmp";
  Files() {
    const HIMAGE photo_image = MakePhotoImage(kWidth, kHeight), maze_image = MakeMazeImage(kWidth, kHeight);
    KIMSaveImageA(photo_image, photo.string().c_str(), kKimFormatBMP, 0, 0, nullptr);
    KIMSaveImageA(maze_image, maze.string().c_str(), kKimFormatBMP, 0, 0, nullptr);
    KIMDeleteImage(photo_image);
    KIMDeleteImage(maze_image);
    RunReference("convert " + Quoted(photo) + " " + Quoted(photo_png));
  }
};

const Files& Shared() {
  static const Files files;
  return files;
}

void OursFloydSteinberg256(benchmark::State& state) {
  const HIMAGE photo = MakePhotoImage(kWidth, kHeight), target = KIMCreateImage(kWidth, kHeight, 8);
  const tagKimConvertColorsStruct options{256, 2, 0, nullptr};
  for (auto _ : state) {
    if (!KimConvertColors(photo, target, 0, 8, 0, &options, nullptr, 0)) state.SkipWithError("failed");
  }
  KIMDeleteImage(target);
  KIMDeleteImage(photo);
}

void ImageMagickFloydSteinberg256(benchmark::State& state) {
  for (auto _ : state) {
    if (!RunReference("convert " + Quoted(Shared().photo) + " -dither FloydSteinberg -colors 256 null:")) {
      state.SkipWithError("convert failed");
    }
  }
}

void PngquantFloydSteinberg256(benchmark::State& state) {
  const std::string command = "pngquant --force --speed 3 --output " + Quoted(BenchFolder() / "quant.png") + " 256 " +
                              Quoted(Shared().photo_png);
  for (auto _ : state) {
    if (!RunReference(command)) {
      state.SkipWithError("pngquant failed");
    }
  }
}

// The maze's white paths from the top-left corner, which reach most of the picture.
void OursFloodFill(benchmark::State& state) {
  const HIMAGE maze = MakeMazeImage(kWidth, kHeight);
  const tagKimTransparentKey key{255, 255, 255, 0, 2, 0, 0};
  for (auto _ : state) {
    const HIMAGE mask = KIMFloodFillMask(maze, &key);
    if (!mask) state.SkipWithError("flood fill failed");
    KIMDeleteImage(mask);
  }
  KIMDeleteImage(maze);
}

void ImageMagickFloodFill(benchmark::State& state) {
  for (auto _ : state) {
    if (!RunReference("convert " + Quoted(Shared().maze) + " -fuzz 0 -fill red -draw 'color 0,0 floodfill' null:")) {
      state.SkipWithError("convert failed");
    }
  }
}

// The magic wand at tolerance 0: the maze's paths from the corner, and the photo's pixels of
// the colour at its centre anywhere (beside ImageMagick's opaque, and its reading alone).
void OursMagicWand(benchmark::State& state) {
  const bool contiguous = state.range(0);
  const HIMAGE image = contiguous ? MakeMazeImage(kWidth, kHeight) : MakePhotoImage(kWidth, kHeight);
  const HIMAGE mask = KIMCreateImage(kWidth, kHeight, 8);
  const POINT point = contiguous ? POINT{0, 0} : POINT{kWidth / 2, kHeight / 2};
  for (auto _ : state) {
    if (!KimMagicWand(image, mask, 0xFFFFFF, point, 0, contiguous, 0, wandCompareRGB)) state.SkipWithError("failed");
  }
  KIMDeleteImage(mask);
  KIMDeleteImage(image);
}

// The editor's fill of the maze's paths from the corner: the wand's mask of the joined area
// and the fill colour laid where it is set, beside ImageMagick's floodfill above.
void OursFillTool(benchmark::State& state) {
  const HIMAGE maze = MakeMazeImage(kWidth, kHeight);
  const HIMAGE mask = KIMCreateImage(kWidth, kHeight, 8);
  for (auto _ : state) {
    if (!KimMagicWand(maze, mask, 0xFFFFFF, POINT{0, 0}, 0, 1, 0, wandCompareRGB) ||
        !KIMImageFillByColor(maze, mask, RGB(255, 0, 0))) {
      state.SkipWithError("failed");
    }
    state.PauseTiming();
    KIMImageFillByColor(maze, mask, RGB(255, 255, 255));
    state.ResumeTiming();
  }
  KIMDeleteImage(mask);
  KIMDeleteImage(maze);
}

void ImageMagickOpaque(benchmark::State& state) {
  const HIMAGE photo = MakePhotoImage(kWidth, kHeight);
  const BYTE* p = KIMGetBits(photo) + static_cast<size_t>(kHeight - 1 - kHeight / 2) * KIMGetScanBytes(photo) +
                  3 * (kWidth / 2);
  const std::string colour =
      "'rgb(" + std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]) + ")'";
  KIMDeleteImage(photo);
  for (auto _ : state) {
    if (!RunReference("convert " + Quoted(Shared().photo) + " -fuzz 0 -fill red -opaque " + colour + " null:")) {
      state.SkipWithError("convert failed");
    }
  }
}

void ImageMagickRead(benchmark::State& state) {
  for (auto _ : state) {
    if (!RunReference("convert " + Quoted(Shared().photo) + " null:")) state.SkipWithError("convert failed");
  }
}

BENCHMARK(OursFloydSteinberg256)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(ImageMagickFloydSteinberg256)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(PngquantFloydSteinberg256)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(OursFloodFill)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ImageMagickFloodFill)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(OursMagicWand)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(OursFillTool)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ImageMagickOpaque)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ImageMagickRead)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
