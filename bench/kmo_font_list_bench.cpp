// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's font list filled from the installed families with the technology of
// each (every family and its icon), beside fc-list printing every family with its font format
// ("fc-list : family fontformat") in the same run. Ours runs in the process, whose font
// configuration is loaded once; fc-list is a whole process that loads it from its caches each
// time. The counter "families" is the number of entries listed.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "kmo/app/font_combo.h"
#include "platform/ui/host_null.h"

namespace {

void OursFontList(benchmark::State& state) {
  const kp::ui::null_host::Scope host;
  size_t families = 0;
  for (auto _ : state) {
    kmo::CFontList list;
    if (list.Load() != S_OK) return state.SkipWithError("no screen device context");
    families = list.fonts.size();
    benchmark::DoNotOptimize(list.fonts.data());
  }
  state.counters["families"] = static_cast<double>(families);
}

void FcListFamiliesAndFormats(benchmark::State& state) {
  for (auto _ : state) {
    if (SpawnAndWait({"fc-list", ":", "family", "fontformat"}, true) != 0) return state.SkipWithError("fc-list failed");
  }
}

BENCHMARK(OursFontList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));
BENCHMARK(FcListFamiliesAndFormats)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(BenchMinTime(1.0));

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
