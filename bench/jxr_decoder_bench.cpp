// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes 100 photo-like JPEG XR files, one decoder process each on both sides: the JPEG XR
// reader, whose codestream goes to the decoder program and whose rows come back from it,
// writing each photo as a PPM file, beside JxrDecApp decoding the same files into PPM files.
// Run from the optimised build: build-release/bench/jxr_decoder_bench.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_images.h"
#include "bench/bench_run.h"
#include "bench/bench_smoke.h"
#include "bench/decode_process.h"
#include "kba/formats/jxr_codec.h"

namespace {

// One photo in the smallest-work mode.
const int kPhotos = static_cast<int>(BenchIterations(100));
constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// The photos, each of its own size, coded at quality 0.9 in 4:4:4.
const std::vector<std::filesystem::path>& Photos() {
  static const std::vector<std::filesystem::path> photos = [] {
    std::vector<std::filesystem::path> made;
    for (int i = 0; i < kPhotos; ++i) {
      const auto ppm = BenchFolder() / "photo.ppm";
      WritePhotoPpm(ppm, kWidth + 8 * i, kHeight - 4 * i);
      made.push_back(BenchFolder() / ("photo" + std::to_string(i) + ".jxr"));
      if (SpawnAndWait({"JxrEncApp", "-c", "9", "-q", "0.9", "-i", ppm.string(), "-o", made.back().string()}, true) !=
          0) {
        std::abort();
      }
    }
    return made;
  }();
  return photos;
}

constexpr ProcessDecoder kDecoder = {"jpegxr", &KimLoadJXRFromStream, KIMLOAD_PIXELS, &WriteRgbPpm};

void DecoderProgram(benchmark::State& state) {
  const auto out = BenchFolder() / "ours.ppm";
  const std::vector<std::filesystem::path>& photos = Photos();
  for (auto _ : state) {
    for (const auto& photo : photos) {
      if (!DecodeToFile(kDecoder, photo, out)) state.SkipWithError("decoding failed");
    }
  }
  state.counters["photos"] = kPhotos;
}

void JxrDecApp(benchmark::State& state) {
  const std::string out = (BenchFolder() / "jxr.ppm").string();
  const std::vector<std::filesystem::path>& photos = Photos();
  for (auto _ : state) {
    for (const auto& photo : photos) {
      if (!RunReference({"JxrDecApp", "-i", photo.string(), "-o", out})) state.SkipWithError("JxrDecApp failed");
    }
  }
  state.counters["photos"] = kPhotos;
}

BENCHMARK(DecoderProgram)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(6));
BENCHMARK(JxrDecApp)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(6));

}  // namespace

BENCHMARK_MAIN();
