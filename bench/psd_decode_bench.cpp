// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the merged image of a 24-megapixel RGB document with PackBits planes through the
// stream reader, beside ImageMagick reading the same file (a child process, timed whole).
// Run from the optimised build: build-release/bench/psd_decode_bench.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "kba/formats/psd_codec.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;  // 24 megapixels

// The document, made once by ImageMagick from a camera-like picture.
const std::filesystem::path& SourceFile() {
  static const std::filesystem::path path = [] {
    const auto ppm = BenchFolder() / "photo.ppm";
    const auto psd = BenchFolder() / "photo.psd";
    WritePhotoPpm(ppm, kWidth, kHeight);
    if (!RunReference({"convert", ppm.string(), "-compress", "RLE", psd.string()})) std::abort();
    std::filesystem::remove(ppm);
    return psd;
  }();
  return path;
}

void DecodeMerged(benchmark::State& state) {
  const std::wstring path = SourceFile().wstring();
  for (auto _ : state) {
    tagSTREAMCB stream{};
    if (!KimOpenFileStream(path.c_str(), L"rb", 0, &stream, 1)) state.SkipWithError("open failed");
    tagKimLoadContext context{};
    context.flags = KIMLOAD_PIXELS | KIMLOAD_NO_ICM;
    if (KimLoadPSDFromStream(&stream, &context, nullptr, nullptr) != 0) state.SkipWithError("decode failed");
    KIMDeleteImage(context.image);
    KimCloseFileStream(&stream, 1);
  }
}

// The reference: ImageMagick reads the merged image and discards its pixels.
void ImageMagick(benchmark::State& state) {
  const std::string file = SourceFile().string() + "[0]";
  for (auto _ : state) {
    if (!RunReference({"convert", file, "-depth", "8", "rgb:/dev/null"})) state.SkipWithError("convert failed");
  }
}

BENCHMARK(DecodeMerged)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));
BENCHMARK(ImageMagick)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2));

}  // namespace

BENCHMARK_MAIN();
