// SPDX-License-Identifier: GPL-3.0-or-later
// A full-size anaglyph by the colour method from two 24 MP photos of one scene (JPEG files
// ImageMagick cuts from one fine-grained picture, the right view 40 pixels further on), made
// by the anaglyph wizard's builder against ImageMagick's composite -stereo on the same files.
// Both are whole processes reading the two photos and writing one TIFF: the suite's side runs
// as anaglyph_tool. Each reports its time and its peak resident memory. Run from the
// optimised build: build-release/bench/anaglyph_bench.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

namespace {

const int kWidth = BenchWork(6000, 300);
const int kHeight = BenchWork(4000, 200);
constexpr int kShift = 40;

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The left and right photos, made once from one scene a little wider than either.
const std::vector<std::string>& Photos() {
  static const std::vector<std::string> files = [] {
    const std::string scene = (BenchFolder() / "scene.tif").string();
    if (!RunReference({"convert", "-size", Size(kWidth + kShift, kHeight), "-seed", "7", "plasma:fractal", "-seed", "3",
                       "-attenuate", "0.5", "+noise", "Uniform", "-depth", "8", scene}))
      std::abort();
    std::vector<std::string> made;
    for (const int x : {0, kShift}) {
      made.push_back((BenchFolder() / ("view" + std::to_string(x) + ".jpg")).string());
      if (!RunReference({"convert", scene, "-crop", Size(kWidth, kHeight) + "+" + std::to_string(x) + "+0", "+repage",
                         "-quality", "92", made.back()}))
        std::abort();
    }
    return made;
  }();
  return files;
}

// Both report the photos' size beside their time and memory.
void Run(benchmark::State& state, const std::vector<std::string>& command) {
  TimeProgramRuns(state, command, "the anaglyph failed");
  state.counters["megapixels"] = kWidth * static_cast<double>(kHeight) / 1e6;
}

void BM_Anaglyph(benchmark::State& state) {
  const auto& files = Photos();
  Run(state, {ProgramBeside("anaglyph_tool"), files[0], files[1], (BenchFolder() / "ours.tif").string()});
}

void BM_CompositeStereoPeer(benchmark::State& state) {
  const auto& files = Photos();
  Run(state, {"composite", "-stereo", "+0+0", files[0], files[1], (BenchFolder() / "stereo.tif").string()});
}

// The children run outside this process's CPU time: both are timed by the clock.
BENCHMARK(BM_Anaglyph)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_CompositeStereoPeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
