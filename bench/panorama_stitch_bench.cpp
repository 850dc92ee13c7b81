// SPDX-License-Identifier: GPL-3.0-or-later
// A whole panorama from six overlapping photos, 25 degrees apart, that nona renders as
// rectilinear frames of 50 degrees from one wide picture made by ImageMagick: the suite's
// stitching and full-size rendering as one process (panorama_stitch_tool) against hugin's
// pipeline on the same files (pto_gen, cpfind, autooptimiser -a -l -s, pano_modify, nona,
// enblend), both whole processes timed by the clock, with the peak resident size of the
// suite's process and of the largest step of hugin's. Run from the optimised build:
// build-release/bench/panorama_stitch_bench.
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 6;
const int kFrameWidth = BenchWork(1200, 400);
const int kFrameHeight = BenchWork(900, 300);

// The frames, made once: a 210-degree cylindrical picture of plasma and grain, cut by nona.
const std::vector<std::string>& Frames() {
  static const std::vector<std::string> frames = [] {
    const fs::path dir = BenchFolder();
    const int sceneWidth = kFrameWidth * 7, sceneHeight = kFrameWidth * 7 / 4;
    const std::string scene = (dir / "scene.tif").string();
    if (!RunReference({"env", "MAGICK_THREAD_LIMIT=1", "convert", "-seed", "11", "-size",
                       std::to_string(sceneWidth) + "x" + std::to_string(sceneHeight), "plasma:fractal", "-seed", "5",
                       "-attenuate", "0.5", "+noise", "Gaussian", "-depth", "8", scene}))
      std::abort();
    std::vector<std::string> out;
    for (int k = 0; k < kFrames; ++k) {
      const std::string stem = (dir / ("frame" + std::to_string(k))).string();
      std::ofstream(stem + ".pto") << "p f0 w" << kFrameWidth << " h" << kFrameHeight << " v50 n\"TIFF c:NONE\"\n"
                                   << "m g1 i0\ni w" << sceneWidth << " h" << sceneHeight << " f1 v210 r0 p0 y"
                                   << -(k - (kFrames - 1) / 2.0) * 25 << " n\"" << scene << "\"\n";
      if (!RunReference({"nona", "-o", stem + "-nona", stem + ".pto"}) ||
          !RunReference({"convert", stem + "-nona.tif", "-background", "gray50", "-flatten", "-alpha", "off", "-depth",
                         "8", stem + ".tif"}))
        std::abort();
      out.push_back(stem + ".tif");
    }
    return out;
  }();
  return frames;
}

void BM_StitchAndRender(benchmark::State& state) {
  std::vector<std::string> args{ProgramBeside("panorama_stitch_tool"), (BenchFolder() / "ours.tif").string()};
  for (const std::string& frame : Frames()) args.push_back(frame);
  TimeProgramRuns(state, args, "the stitching failed");
}

void BM_HuginPipelinePeer(benchmark::State& state) {
  const fs::path dir = BenchFolder();
  const std::string pto = (dir / "hugin.pto").string(), out = (dir / "hugin").string();
  std::vector<std::string> generate{"pto_gen", "-f", "50", "-o", pto};
  for (const std::string& frame : Frames()) generate.push_back(frame);
  const std::vector<std::vector<std::string>> steps = {
      generate,
      {"cpfind", "--multirow", "-o", pto, pto},
      {"autooptimiser", "-a", "-l", "-s", "-o", pto, pto},
      {"pano_modify", "--projection=1", "--fov=AUTO", "--canvas=AUTO", "--crop=AUTO", "-o", pto, pto},
      {"nona", "-m", "TIFF_m", "-o", out, pto},
  };
  double peak = 0;
  for (auto _ : state) {
    for (const auto& step : steps) {
      rusage usage{};
      if (SpawnAndWait(step, true, &usage) != 0) state.SkipWithError(("hugin's " + step[0] + " failed").c_str());
      peak = std::max(peak, usage.ru_maxrss / 1024.0);
    }
    std::vector<std::string> blend{"enblend", "-o", out + ".tif"};
    for (int k = 0; k < kFrames; ++k) blend.push_back(out + "000" + std::to_string(k) + ".tif");
    rusage usage{};
    if (SpawnAndWait(blend, true, &usage) != 0) state.SkipWithError("enblend failed");
    peak = std::max(peak, usage.ru_maxrss / 1024.0);
  }
  state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_StitchAndRender)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_HuginPipelinePeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
