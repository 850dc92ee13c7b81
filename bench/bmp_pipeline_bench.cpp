// SPDX-License-Identifier: GPL-3.0-or-later
// Loads, converts and saves a 24-megapixel BMP, beside ImageMagick doing the same load and
// save on the same file. Run from the optimised build: build-release/bench/bmp_pipeline_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "kba/formats/bmp_codec.h"
#include "kba/formats/codec_contract.h"
#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_loading.h"
#include "kba/kim_streams.h"
#include "kba/runtime.h"
#include "platform/win/text.h"

namespace {

// Times a gradient picture through loading, reduction to 8 bits and saving, first one step at a
// time and then chained, with an external convert process as the yardstick. The loading benchmarks
// and the reference read one shared source file, while the convert-only and save-only ones build
// their picture in memory before the timed loop.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels

bool SaveBmp(HIMAGE image, const std::filesystem::path& path) {
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path.wstring().c_str(), L"wb", 0, &stream, 1)) return false;
  // The result is held back so that the stream is closed whether or not the save worked.
  const bool saved = KimSaveBMPToStream(&stream, image, nullptr, nullptr) == kKbaOk;
  KimCloseFileStream(&stream, 1);
  return saved;
}

HIMAGE MakeImage() { return MakeGradientImage(kWidth, kHeight); }

const std::filesystem::path& SourceFile() {
  // The static initialiser runs once, on the first call; later calls return the same path without
  // writing the picture again.
  static const std::filesystem::path path = [] {
    HIMAGE image = MakeImage();
    const auto file = BenchFolder() / "source.bmp";
    SaveBmp(image, file);
    KIMDeleteImage(image);
    return file;
  }();
  return path;
}

void LoadBmp(benchmark::State& state) {
  for (auto _ : state) {
    HIMAGE image = KimLoadImageFromFileW(SourceFile().wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr,
                                         nullptr);
    if (!image) state.SkipWithError("load failed");
    // Freed within the loop, so the time includes the release and pictures don't pile up across
    // iterations.
    KIMDeleteImage(image);
  }
}

void ConvertTo8Bits(benchmark::State& state) {
  // Made outside the loop, so building the gradient is not timed.
  HIMAGE image = MakeImage();
  for (auto _ : state) {
    HIMAGE converted = KIMColorConvert(image, 8, 0, 0, 0, nullptr, nullptr);
    if (!converted) state.SkipWithError("conversion failed");
    KIMDeleteImage(converted);
  }
  KIMDeleteImage(image);
}

void SaveBmpFile(benchmark::State& state) {
  HIMAGE image = MakeImage();
  for (auto _ : state) {
    // Each iteration rewrites the same file, so disk use doesn't grow with the iteration count.
    if (!SaveBmp(image, BenchFolder() / "saved.bmp")) state.SkipWithError("save failed");
  }
  KIMDeleteImage(image);
}

void LoadConvertSave(benchmark::State& state) {
  for (auto _ : state) {
    HIMAGE image = KimLoadImageFromFileW(SourceFile().wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr,
                                         nullptr);
    HIMAGE converted = KIMColorConvert(image, 8, 0, 0, 0, nullptr, nullptr);
    // The short circuit keeps a null conversion result from reaching SaveBmp.
    if (!converted || !SaveBmp(converted, BenchFolder() / "pipeline.bmp")) state.SkipWithError("pipeline failed");
    KIMDeleteImage(converted);
    KIMDeleteImage(image);
  }
}

// The reference: ImageMagick reads the same file, reduces it to 256 colours and writes a BMP.
void ImageMagickLoadConvertSave(benchmark::State& state) {
  // Building the command before the loop also creates the source file if needed, outside the
  // timing. The BMP3: prefix selects the version 3 format.
  const std::vector<std::string> command = {"convert",    SourceFile().string(), "-dither", "None", "-colors", "256",
                                            "BMP3:" + (BenchFolder() / "reference.bmp").string()};
  for (auto _ : state) {
    if (!RunReference(command)) state.SkipWithError("convert failed");
  }
}

BENCHMARK(LoadBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertTo8Bits)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveBmpFile)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadConvertSave)->Unit(benchmark::kMillisecond);
// Iterations sets a fixed count in place of the library's own calibration.
BENCHMARK(ImageMagickLoadConvertSave)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(2));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
