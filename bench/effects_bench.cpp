// SPDX-License-Identifier: GPL-3.0-or-later
// The radial distortion and the oil paint beside ImageMagick, the spin blur and the oil paint
// (through the nearest filter it has) beside G'MIC, in the same run. The tools' times include
// reading and writing the picture's file; MagickRead and GmicRead give that share alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "bench/reference_tools.h"
#include "kba/kim.h"
#include "kba/kim_artistic_effects.h"
#include "kba/kim_barrel.h"
#include "kba/kim_blur.h"

namespace {

// The tool's command line with the photo's file and an output file. Arguments: width, height.
std::string ToolCommand(benchmark::State& state, const std::string& pattern) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const std::filesystem::path photo = BenchFolder() / ("effects-" + std::to_string(width) + ".ppm");
  if (!std::filesystem::exists(photo)) WritePhotoPpm(photo, width, height);
  std::string command = pattern;
  command.replace(command.find("IN"), 2, Quoted(photo));
  command.replace(command.find("OUT"), 3, Quoted(BenchFolder() / "out.ppm"));
  return command;
}

void Magick(benchmark::State& state, const std::string& operation) {
  const std::string command = ToolCommand(state, "convert IN " + operation + " OUT");
  for (auto _ : state) RunReference(command);
}

void Gmic(benchmark::State& state, const std::string& operation) {
  const std::string command = ToolCommand(state, "gmic -v - IN " + operation + " o OUT");
  for (auto _ : state) RunReference(command);
}

// Argument: quality (0 nearest, 1 bilinear, 2 bicubic on all cores).
void OursBarrel(benchmark::State& state) {
  const HIMAGE photo = MakePhotoImage(6000, 4000);
  const int quality = static_cast<int>(state.range(0));
  for (auto _ : state) KIMDeleteImage(KIMBarrelDistortion(photo, 0.1, quality, 0, nullptr, nullptr));
  KIMDeleteImage(photo);
}

// The same correction: k (r / half-diagonal)^2 + 1 - k with ImageMagick's radius measured by
// half the shorter side (2000 of a half-diagonal of 3605.6).
void MagickBarrel(benchmark::State& state) {
  const double scale = 2000 / 3605.55;
  Magick(state, "-distort Barrel \"0 " + std::to_string(0.1 * scale * scale) + " 0 0.9\"");
}

void MagickRead(benchmark::State& state) { Magick(state, ""); }

// Arguments: width, height, radius; the mask reaches `radius` pixels each side (5 for radius 2,
// 11 for the filter element's default mask of 10).
void OursOilPaint(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const int mask = 2 * static_cast<int>(state.range(2)) + 1;
  const HIMAGE photo = MakePhotoImage(width, height);
  const HIMAGE target = KIMCreateImage(width, height, 24);
  for (auto _ : state) OilifyRGB(photo, target, RECT{0, 0, width - 1, height - 1}, mask, nullptr, nullptr);
  KIMDeleteImage(target);
  KIMDeleteImage(photo);
}

void MagickOilPaint(benchmark::State& state) { Magick(state, "-paint " + std::to_string(state.range(2))); }
// G'MIC has no oil paint: its Kuwahara filter of the same 5 x 5 window is the nearest painterly smoothing.
void GmicOilPaint(benchmark::State& state) { Gmic(state, "kuwahara 5"); }

// Arguments: angle in degrees, high quality; about the middle of a 24-bit 6000 x 4000 photo.
void OursSpinBlur(benchmark::State& state) {
  const HIMAGE photo = MakePhotoImage(6000, 4000);
  const HIMAGE target = KIMCreateImage(6000, 4000, 24);
  const double angle = static_cast<double>(state.range(0));
  const int highQuality = static_cast<int>(state.range(1));
  for (auto _ : state) KimAIPxBlur(photo, 0, target, 3, angle, 0, highQuality, 0.5, 0.5, nullptr, nullptr);
  KIMDeleteImage(target);
  KIMDeleteImage(photo);
}

// G'MIC's angular blur of the same amplitude about the middle.
void GmicSpinBlur(benchmark::State& state) { Gmic(state, "blur_angular 10,0.5,0.5"); }
void GmicRead(benchmark::State& state) { Gmic(state, ""); }

#define BENCH_MS(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCH_MS(OursBarrel)->Arg(1)->Arg(2);
BENCH_MS(MagickBarrel)->Args({6000, 4000})->Iterations(BenchIterations(1));
BENCH_MS(MagickRead)->Args({6000, 4000})->Args({2000, 1500})->Iterations(BenchIterations(2));
BENCH_MS(OursOilPaint)->Args({2000, 1500, 2})->Args({2000, 1500, 5});
BENCH_MS(MagickOilPaint)->Args({2000, 1500, 2})->Args({2000, 1500, 5})->Iterations(BenchIterations(1));
BENCH_MS(GmicOilPaint)->Args({2000, 1500})->Iterations(BenchIterations(1));
BENCH_MS(OursSpinBlur)->Args({10, 0})->Args({10, 1});
BENCH_MS(GmicSpinBlur)->Args({6000, 4000})->Iterations(BenchIterations(1));
BENCH_MS(GmicRead)->Args({6000, 4000})->Args({2000, 1500})->Iterations(BenchIterations(2));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
