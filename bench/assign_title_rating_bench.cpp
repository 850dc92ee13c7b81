// SPDX-License-Identifier: GPL-3.0-or-later
// A title and a rating written into 1,000 copies of the corpus's camera JPEGs, three whole
// processes on the same copies, each once for the whole batch: the suite's writer (the batch
// assignment's per-photo writes through the photos' items), exiv2 with two modify commands, and
// one exiftool batch. The copies are made afresh before each iteration, outside the timing.
// Run from the optimised build: build-release/bench/assign_title_rating_bench.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_smoke.h"

namespace {

constexpr int kFileCount = 1000;

CameraCopies& Copies() {
  static CameraCopies copies(BenchWork<int>(kFileCount, 20));
  return copies;
}

void TimeBatch(benchmark::State& state, std::vector<std::string> args) {
  CameraCopies& copies = Copies();
  for (const auto& file : copies.files) args.push_back(file.string());
  for (auto _ : state) {
    state.PauseTiming();
    copies.Refresh();
    state.ResumeTiming();
    // Every photo written: each program's exit status says so.
    if (SpawnAndWait(args, true) != 0) state.SkipWithError((args.front() + " did not write every photo").c_str());
  }
  state.counters["per_file"] = PerFile(static_cast<int>(copies.files.size()));
}

void AssignTitleRating(benchmark::State& state) { TimeBatch(state, {KELVO_ASSIGN_DRIVER, "Harbour at dusk", "4"}); }

void Exiv2TitleRating(benchmark::State& state) {
  TimeBatch(state, {"exiv2", "-q", "-M", "set Xmp.dc.title lang=x-default Harbour at dusk", "-M",
                    "set Xmp.xmp.Rating 4", "mo"});
}

void ExiftoolTitleRating(benchmark::State& state) {
  TimeBatch(state, {"exiftool", "-q", "-q", "-m", "-overwrite_original", "-XMP-dc:Title=Harbour at dusk",
                    "-XMP-xmp:Rating=4"});
}

// The children run outside this process's CPU time: all three are timed by the clock.
BENCHMARK(AssignTitleRating)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(Exiv2TitleRating)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ExiftoolTitleRating)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
