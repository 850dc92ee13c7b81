// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's 3 x 3 median filters on a 24-megapixel 16-bit picture beside ImageMagick's
// 3 x 3 median on the same number of 16-bit samples, in the same run, with ImageMagick's reading
// and writing of its file timed alone to be taken off. Rates count channel
// samples: the artifact removal filters two channels of each pixel, the soft median one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_main.h"
#include "bench/reference_tools.h"
#include "kba/kim.h"
#include "kdrk/develop/median_filters.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

HIMAGE NoisyPicture() {
  HIMAGE image = KimCreateImageEx(kWidth, kHeight, 48, 0, 1);
  std::mt19937 random(5);
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image));
    for (int i = 0; i < 3 * kWidth; ++i) row[i] = static_cast<uint16_t>(random());
  }
  return image;
}

void Rate(benchmark::State& state, int channels) {
  state.counters["Msamples/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * channels * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void OursArtifactRemoval(benchmark::State& state) {
  HIMAGE image = NoisyPicture();
  for (auto _ : state) kdrk::RemoveArtifacts(image);
  Rate(state, 2);
  KIMDeleteImage(image);
}

void OursSoftMedian(benchmark::State& state) {
  HIMAGE image = NoisyPicture();
  for (auto _ : state) kdrk::SoftMedian3x3(image);
  Rate(state, 1);
  KIMDeleteImage(image);
}

// Two 16-bit grey pictures of the photo's size: the samples of the two colour channels.
// ImageMagick runs as a process on the picture as a file: the same command without the
// filter times its reading and writing, to be taken off the median's time.
// The 16-bit grey picture ImageMagick reads, written once for both of its benchmarks.
const std::filesystem::path& NoisePicture() {
  static const std::filesystem::path in = [] {
    const auto path = BenchFolder() / "noise.pgm";
    std::string bytes = "P5\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n65535\n";
    std::mt19937 random(5);
    for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight * 2; ++i) bytes += static_cast<char>(random());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
  }();
  return in;
}

void RunImageMagick(benchmark::State& state, const char* operation) {
  const auto& in = NoisePicture();
  const auto out = BenchFolder() / "median.pgm";
  for (auto _ : state) {
    for (int channel = 0; channel < 2; ++channel) {
      if (!RunReference("convert " + Quoted(in) + operation + Quoted(out))) {
        state.SkipWithError("convert failed");
        return;
      }
    }
  }
  Rate(state, 2);
}

void ImageMagickMedian(benchmark::State& state) { RunImageMagick(state, " -statistic median 3x3 "); }
void ImageMagickReadAndWrite(benchmark::State& state) { RunImageMagick(state, " "); }

}  // namespace

BENCHMARK(OursArtifactRemoval)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OursSoftMedian)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImageMagickMedian)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));
BENCHMARK(ImageMagickReadAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(2));

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
