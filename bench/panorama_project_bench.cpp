// SPDX-License-Identifier: GPL-3.0-or-later
// Projecting a 12 MP photo onto the panorama's cylinder at 8 and 16 bits a channel, against
// hugin's nona rendering the same photo to a cylindrical output of the same size and scale from
// a project file. Both are whole processes on the same TIFF, each writing a TIFF: the suite's
// side runs as panorama_project_tool. Run from the optimised build:
// build-release/bench/panorama_project_bench.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"
#include "klu/wizards/panorama/cylindrical_projection.h"

namespace {

namespace fs = std::filesystem;

const int kWidth = BenchWork(4000, 400);
const int kHeight = BenchWork(3000, 300);
constexpr int kFocal35 = 28;

// The photo at the depth (8 or 16 bits a channel), made once by ImageMagick, and the project
// file that asks nona for the projection of ProjectImage's size at F pixels a radian.
struct Work {
  std::string photo, project, ours, theirs;
};

Work MakeWork(int bitsPerChannel) {
  const std::string stem = (BenchFolder() / ("photo" + std::to_string(bitsPerChannel))).string();
  Work work{stem + ".tif", stem + ".pto", stem + "-ours.tif", stem + "-nona"};
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  if (!RunReference({"convert", "-size", size, "-seed", "7", "plasma:fractal", "-depth", std::to_string(bitsPerChannel),
                     "-compress", "none", work.photo}))
    std::abort();
  int minX = 0, minY = 0, maxX = 0, maxY = 0, width = 0, height = 0;
  GetProjectedBounds(kWidth, kHeight, kFocal35, 0, 0, &minX, &minY, &maxX, &maxY, &width, &height);
  const double F = FocalLengthInPixels(kWidth, kHeight, kFocal35);
  const double degrees = 180 / M_PI;
  std::ofstream(work.project) << "p f1 w" << width << " h" << height << " v" << width / F * degrees
                              << " n\"TIFF c:NONE\"\nm g1 i0\ni w" << kWidth << " h" << kHeight << " f0 v"
                              << 2 * std::atan(kWidth / (2 * F)) * degrees << " r0 p0 y0 n\"" << work.photo << "\"\n";
  return work;
}

const Work& WorkAt(int bitsPerChannel) {
  static const Work eight = MakeWork(8), sixteen = MakeWork(16);
  return bitsPerChannel == 8 ? eight : sixteen;
}

void BM_ProjectImage(benchmark::State& state) {
  const Work& work = WorkAt(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (SpawnAndWait({ProgramBeside("panorama_project_tool"), work.photo, std::to_string(kFocal35), work.ours}, true) != 0)
      state.SkipWithError("the projection failed");
  }
  state.counters["megapixels"] = kWidth * static_cast<double>(kHeight) / 1e6;
}

void BM_NonaPeer(benchmark::State& state) {
  const Work& work = WorkAt(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (SpawnAndWait({"nona", "-o", work.theirs, work.project}, true) != 0) state.SkipWithError("nona failed");
  }
  state.counters["megapixels"] = kWidth * static_cast<double>(kHeight) / 1e6;
}

// The children run outside this process's CPU time: both are timed by the clock.
BENCHMARK(BM_ProjectImage)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5))
    ->UseRealTime();
BENCHMARK(BM_NonaPeer)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
