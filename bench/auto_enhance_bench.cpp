// SPDX-License-Identifier: GPL-3.0-or-later
// The one-step automatic enhancement of a 24 MP photo (a JPEG file ImageMagick makes from a
// fine-grained picture of low contrast) by auto_enhance_tool against ImageMagick's
// convert -auto-level -unsharp 0x1 on the same file. Both are whole processes reading the photo
// and writing one TIFF; each reports its time and its peak resident memory. Run from the
// optimised build: build-release/bench/auto_enhance_bench.
#include <cstdlib>
#include <string>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

namespace {

const int kWidth = BenchWork(6000, 300);
const int kHeight = BenchWork(4000, 200);

const std::string& Photo() {
  static const std::string file = [] {
    const std::string made = (BenchFolder() / "dull.jpg").string();
    if (!RunReference({"convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-seed", "5",
                       "plasma:fractal", "+level", "25%,75%", "-quality", "92", made}))
      std::abort();
    return made;
  }();
  return file;
}

void Run(benchmark::State& state, const std::vector<std::string>& command) {
  TimeProgramRuns(state, command, "the enhancement failed");
  state.counters["megapixels"] = kWidth * static_cast<double>(kHeight) / 1e6;
}

void BM_AutoEnhance(benchmark::State& state) {
  Run(state, {ProgramBeside("auto_enhance_tool"), Photo(), (BenchFolder() / "ours.tif").string()});
}

void BM_AutoLevelUnsharpPeer(benchmark::State& state) {
  Run(state, {"convert", Photo(), "-auto-level", "-unsharp", "0x1", (BenchFolder() / "peer.tif").string()});
}

// The children run outside this process's CPU time: both are timed by the clock.
BENCHMARK(BM_AutoEnhance)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_AutoLevelUnsharpPeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
