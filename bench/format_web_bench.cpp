// SPDX-License-Identifier: GPL-3.0-or-later
// The web JPEG's quality search on a 24-megapixel photo: the engine's developer driver runs a
// FormatWeb chain over the file, beside ImageMagick writing the same file to the same size limit
// (-define jpeg:extent=). Both are whole processes; the written sizes stand beside the times.
// Run from the optimised build: build-release/bench/format_web_bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSizeKb = 2048;  // the limit of both

// The photo: a smooth plasma blown up to 6000 x 4000 with a little grain, saved as a JPEG of
// quality 95 that both programs read.
const fs::path& Photo() {
  static const fs::path path = [] {
    const fs::path file = BenchFolder() / "photo.jpg";
    const std::string size = BenchWork<std::string>("6000x4000!", "600x400!");
    RunReference({"convert", "-size", "1500x1000", "-seed", "3", "plasma:", "-resize", size, "-attenuate", "0.3",
                  "+noise", "Gaussian", "-quality", "95", file.string()});
    return file;
  }();
  return path;
}

// A fresh folder for each run's output, so that no run finds the file of the one before.
fs::path OutputFolder(const char* name) {
  const fs::path folder = BenchFolder() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void Report(benchmark::State& state, const fs::path& written) {
  std::error_code error;
  const uintmax_t bytes = fs::file_size(written, error);
  if (error || bytes > static_cast<uintmax_t>(kSizeKb) * 1024) state.SkipWithError("no file within the limit");
  state.counters["bytes"] = static_cast<double>(error ? 0 : bytes);
}

void FormatWebChain(benchmark::State& state) {
  const fs::path photo = Photo();
  const std::string chain = "FormatWeb SizeKB=" + std::to_string(kSizeKb) + " MinQ=20 MaxQ=100 | Path PPFolderR=1 PPFolder=";
  fs::path written;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path out = OutputFolder("driver");
    state.ResumeTiming();
    if (SpawnAndWait({KELVO_FILTER_DRIVER, "--chain", chain + out.string(), photo.string()}, true) != 0) {
      state.SkipWithError("the driver failed");
    }
    written = out / "photo.jpg";
  }
  Report(state, written);
}

// The peer: ImageMagick searches the quality for the same limit itself.
void ImageMagickExtent(benchmark::State& state) {
  const fs::path photo = Photo();
  fs::path written;
  for (auto _ : state) {
    state.PauseTiming();
    written = OutputFolder("reference") / "photo.jpg";
    state.ResumeTiming();
    if (!RunReference({"convert", photo.string(), "-define", "jpeg:extent=" + std::to_string(kSizeKb) + "KB",
                       written.string()})) {
      state.SkipWithError("convert failed");
    }
  }
  Report(state, written);
}

BENCHMARK(FormatWebChain)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(ImageMagickExtent)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
