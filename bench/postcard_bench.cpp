// SPDX-License-Identifier: GPL-3.0-or-later
// A 3000 x 2000 postcard of six 24 MP photos (JPEG files ImageMagick makes from fine-grained
// pictures), drawn by the postcards wizard's card (postcard_tool) against ImageMagick's montage
// of the same photos into the same 3 x 2 grid. Both are whole processes reading the six photos
// and writing one TIFF; each reports its time and its peak resident memory. Run from the
// optimised build: build-release/bench/postcard_bench.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

namespace {

const int kWidth = BenchWork(6000, 300);
const int kHeight = BenchWork(4000, 200);
const int kCardWidth = BenchWork(3000, 300);
const int kCardHeight = BenchWork(2000, 200);

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

const std::vector<std::string>& Photos() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> made;
    for (int i = 0; i < 6; ++i) {
      made.push_back((BenchFolder() / ("photo" + std::to_string(i) + ".jpg")).string());
      if (!RunReference({"convert", "-size", Size(kWidth, kHeight), "-seed", std::to_string(11 + i), "plasma:fractal",
                         "-quality", "92", made.back()}))
        std::abort();
    }
    return made;
  }();
  return files;
}

void Run(benchmark::State& state, const std::vector<std::string>& command) {
  TimeProgramRuns(state, command, "the card failed");
  state.counters["photo_megapixels"] = kWidth * static_cast<double>(kHeight) / 1e6;
}

void BM_Postcard(benchmark::State& state) {
  std::vector<std::string> command{ProgramBeside("postcard_tool"), std::to_string(kCardWidth),
                                   std::to_string(kCardHeight), (BenchFolder() / "ours.tif").string()};
  for (const std::string& photo : Photos()) command.push_back(photo);
  Run(state, command);
}

void BM_MontagePeer(benchmark::State& state) {
  std::vector<std::string> command{"montage"};
  for (const std::string& photo : Photos()) command.push_back(photo);
  // Each photo is reduced to cover its cell and cropped to the cell's middle, as the card's Fill
  // placement does (an -extent beside -geometry would crop the full-size photo without reducing
  // it), and the card is written with 8 bits a sample like ours.
  const std::string cell = Size(kCardWidth / 3, kCardHeight / 2);
  for (const std::string& argument : {std::string("-resize"), cell + "^", std::string("-gravity"), std::string("center"),
                                      std::string("-extent"), cell, std::string("-tile"), std::string("3x2"),
                                      std::string("-geometry"), std::string("+0+0"), std::string("-depth"),
                                      std::string("8")}) {
    command.push_back(argument);
  }
  command.push_back((BenchFolder() / "montage.tif").string());
  Run(state, command);
}

// The children run outside this process's CPU time: both are timed by the clock.
BENCHMARK(BM_Postcard)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_MontagePeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
