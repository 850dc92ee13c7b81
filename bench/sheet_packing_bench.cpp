// SPDX-License-Identifier: GPL-3.0-or-later
// Ten photo sizes of fifty copies each packed onto A4 sheets: the sheets and the time of the
// greedy fill, beside the sheets and the time of the full packing (the greedy fill and the
// orientation search, which ends three seconds after it starts), in the same run. Run from the
// optimised build: build-release/bench/sheet_packing_bench.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "klu/publish/publisher/sheet_packing.h"

namespace {

// In micrometres: the printable rectangle of an A4 sheet with 5 mm margins, 2 mm around each photo.
constexpr RECT kSheet = {5000, 5000, 205000, 292000};
constexpr int32_t kSpacing = 2000;

struct Job {
  std::vector<SIZE> sizes;
  std::vector<int32_t> counts;
};

Job TenSizesOfFifty() {
  Job job;
  for (int k = 0; k < 10; ++k) {
    job.sizes.push_back({20000 + 6000 * k, 25000 + 5000 * k});
    job.counts.push_back(50);
  }
  return job;
}

void GreedyFill(benchmark::State& state) {
  const Job job = TenSizesOfFifty();
  int32_t sheets = 0;
  for (auto _ : state) {
    sheets = GreedyPhotoLayout(10, job.sizes.data(), job.counts.data(), kSpacing, kSheet).sheets;
    benchmark::DoNotOptimize(sheets);
  }
  state.counters["sheets"] = sheets;
}
BENCHMARK(GreedyFill)->Unit(benchmark::kMillisecond);

void GreedyFillAndSearch(benchmark::State& state) {
  const Job job = TenSizesOfFifty();
  std::vector<RECT> rects(500);
  std::vector<int32_t> indices(500);
  int32_t sheets = 0;
  for (auto _ : state) {
    PackPhotoSizes(10, job.sizes.data(), job.counts.data(), kSpacing, kSheet, rects.data(), indices.data(), &sheets);
    benchmark::DoNotOptimize(sheets);
  }
  state.counters["sheets"] = sheets;
}
BENCHMARK(GreedyFillAndSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
