// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes 100 photo-like JPEG XR files, one decoder process each on both sides: the JPEG XR
// reader, whose codestream goes to the decoder program and whose rows come back from it,
// writing each photo as a PPM file, beside JxrDecApp decoding the same files into PPM files.
// The time of our side counts from opening the file to the PPM written.
// Run from the optimised build: build-release/bench/jxr_decoder_bench.
#include <benchmark/benchmark.h>

#include <chrono>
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

// Each photo through both in turn, so that a machine whose load changes during the run weighs
// on both alike: the counters give each side's time for the 100 photos and their ratio.
void DecoderProgramBesideJxrDecApp(benchmark::State& state) {
  const auto ours = BenchFolder() / "ours.ppm";
  const std::string theirs = (BenchFolder() / "jxr.ppm").string();
  const std::vector<std::filesystem::path>& photos = Photos();
  using Clock = std::chrono::steady_clock;
  Clock::duration our_time{}, their_time{};
  for (auto _ : state) {
    for (const auto& photo : photos) {
      const auto start = Clock::now();
      if (!DecodeToFile(kDecoder, photo, ours)) state.SkipWithError("decoding failed");
      const auto between = Clock::now();
      if (!RunReference({"JxrDecApp", "-i", photo.string(), "-o", theirs})) state.SkipWithError("JxrDecApp failed");
      our_time += between - start;
      their_time += Clock::now() - between;
    }
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = std::chrono::duration<double, std::milli>(our_time).count() / rounds;
  state.counters["JxrDecApp_ms"] = std::chrono::duration<double, std::milli>(their_time).count() / rounds;
  state.counters["ratio"] = std::chrono::duration<double>(our_time) / std::chrono::duration<double>(their_time);
  state.counters["photos"] = kPhotos;
}

BENCHMARK(DecoderProgramBesideJxrDecApp)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(12));

}  // namespace

BENCHMARK_MAIN();
