// SPDX-License-Identifier: GPL-3.0-or-later
// Removes the EXIF segments of 1,000 copies of the corpus's camera JPEGs through
// KbaExifRemoveW, beside the reference tool removing every EXIF tag of the same copies in
// place (one process for the whole batch, timed whole). The copies are made afresh before
// each iteration, outside the timing. Both report the time per file.
// Run from the optimised build: build-release/bench/exif_remove_bench.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_smoke.h"
#include "kba/kim_jpeg_markers.h"
#include "kba/runtime.h"

namespace {

constexpr int kFileCount = 1000;

// The support library, started for the whole run, and the run's copies.
struct RunScope {
  CameraCopies copies{kFileCount};
  RunScope() { KbaInit(); }
  ~RunScope() { KbaDone(); }
};

RunScope& Run() {
  static RunScope scope;
  return scope;
}

void ExifRemove(benchmark::State& state) {
  RunScope& run = Run();
  std::vector<std::wstring> paths;
  for (const auto& file : run.copies.files) paths.push_back(file.wstring());
  for (auto _ : state) {
    state.PauseTiming();
    run.copies.Refresh();
    state.ResumeTiming();
    for (const std::wstring& path : paths) {
      if (!KbaExifRemoveW(path.c_str())) {
        state.SkipWithError("removal failed");
        return;
      }
    }
  }
  state.counters["per_file"] = PerFile(kFileCount);
}

// The reference: one exiftool process removes the EXIF tags of all the copies in place.
void ExiftoolExifRemove(benchmark::State& state) {
  RunScope& run = Run();
  std::vector<std::string> args = {"exiftool", "-q", "-q", "-overwrite_original", "-exif:all="};
  for (const auto& file : run.copies.files) args.push_back(file.string());
  for (auto _ : state) {
    state.PauseTiming();
    run.copies.Refresh();
    state.ResumeTiming();
    if (!RunQuietly(args)) state.SkipWithError("exiftool failed");
  }
  state.counters["per_file"] = PerFile(kFileCount);
}

// The child process runs outside this process's CPU time: both are timed by the clock.
BENCHMARK(ExifRemove)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(ExiftoolExifRemove)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
