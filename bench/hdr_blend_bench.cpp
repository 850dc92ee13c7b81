// SPDX-License-Identifier: GPL-3.0-or-later
// Blending three 24 MP exposures (-1, 0 and +1 EV of one scene, 8-bit TIFFs made by
// ImageMagick) with the HDR wizard's engine, against enfuse's exposure fusion of the same
// files. Both are whole processes reading the three TIFFs and writing one: the suite's side
// runs as hdr_blend_tool. Each reports its time and its peak resident memory. Run from the
// optimised build: build-release/bench/hdr_blend_bench.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

namespace {

namespace fs = std::filesystem;

const int kWidth = BenchWork(6000, 300);
const int kHeight = BenchWork(4000, 200);

// The three exposures, made once: a 16-bit scene darkening to the left, multiplied by 1, 2
// and 4 and clipped to 8 bits, so that the middle one loses its brightest and darkest parts.
const std::vector<std::string>& Exposures() {
  static const std::vector<std::string> files = [] {
    const std::string scene = (BenchFolder() / "scene.tif").string();
    if (!RunReference({"convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "-seed", "11",
                       "plasma:fractal", "(", "-size", std::to_string(kHeight) + "x" + std::to_string(kWidth),
                       "gradient:gray3-white", "-rotate", "-90", ")", "-compose", "multiply", "-composite", "-depth",
                       "16", scene}))
      std::abort();
    std::vector<std::string> made;
    for (const char* factor : {"1", "2", "4"}) {
      made.push_back((BenchFolder() / (std::string("exposure") + factor + ".tif")).string());
      if (!RunReference({"convert", scene, "-evaluate", "multiply", factor, "-depth", "8", "-compress", "none",
                         made.back()}))
        std::abort();
    }
    return made;
  }();
  return files;
}

// Both report the photo's size beside their time and memory.
void Run(benchmark::State& state, const std::vector<std::string>& command) {
  TimeProgramRuns(state, command, "the blend failed");
  state.counters["megapixels"] = kWidth * static_cast<double>(kHeight) / 1e6;
}

void BM_HDRBlend(benchmark::State& state) {
  const auto& files = Exposures();
  Run(state, {ProgramBeside("hdr_blend_tool"), files[0], files[1], files[2], (BenchFolder() / "ours.tif").string()});
}

void BM_EnfusePeer(benchmark::State& state) {
  const auto& files = Exposures();
  Run(state, {"enfuse", "-o", (BenchFolder() / "enfuse.tif").string(), files[0], files[1], files[2]});
}

// The children run outside this process's CPU time: both are timed by the clock.
BENCHMARK(BM_HDRBlend)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_EnfusePeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
