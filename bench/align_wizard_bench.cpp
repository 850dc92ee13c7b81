// SPDX-License-Identifier: GPL-3.0-or-later
// The alignment and noise reduction wizards' engines on five 24 MP photos of one scene (made by
// ImageMagick from a fine-grained scene: each with its own light noise, the later ones shifted by
// up to 20 pixels and turned by up to 0.3 degrees, where align_image_stack still finds its
// points at full size), each against its peer on the same files, both whole processes that
// read the photos and write their results: the alignment of the five against
// align_image_stack's at full resolution (-s 0, writing aligned TIFFs), and the final
// combination of five aligned photos against ImageMagick's -evaluate-sequence mean, and the
// remove-movement wizard's final pass on the same aligned photos against ImageMagick's
// -evaluate-sequence median. The suite's side runs as align_wizard_tool. Each
// reports its time and its peak resident memory. Run from the optimised build:
// build-rel/bench/align_wizard_bench.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/bench_spawn.h"

namespace {

const int kWidth = BenchWork(6000, 300);
const int kHeight = BenchWork(4000, 200);
// Shift (x, y) in pixels and turn in degrees of each photo against the scene.
constexpr double kMoves[][3] = {{0, 0, 0}, {20, -12, 0.3}, {-15, 9, -0.25}, {6, 18, 0.15}, {-11, -20, -0.2}};

std::string Size() { return std::to_string(kWidth) + "x" + std::to_string(kHeight); }

// The five photos, made once: shifted and turned copies of one scene (a fractal with a fine
// grain), each with its own noise.
const std::vector<std::string>& Photos() {
  static const std::vector<std::string> files = [] {
    const std::string scene = (BenchFolder() / "scene.tif").string();
    if (!RunReference({"convert", "-size", Size(), "-seed", "5", "plasma:fractal", "-seed", "9", "-attenuate", "0.5", "+noise",
                       "Uniform", "-blur", "0x1", "-depth", "8", scene})) std::abort();
    std::vector<std::string> made;
    int index = 0;
    for (const auto& move : kMoves) {
      made.push_back((BenchFolder() / ("photo" + std::to_string(index) + ".tif")).string());
      const std::string srt = std::to_string(kWidth / 2) + "," + std::to_string(kHeight / 2) + " 1 " +
                              std::to_string(move[2]) + " " + std::to_string(kWidth / 2 + move[0]) + "," +
                              std::to_string(kHeight / 2 + move[1]);
      if (!RunReference({"convert", scene, "-virtual-pixel", "edge", "-distort", "SRT", srt, "-seed",
                         std::to_string(20 + index), "-attenuate", "0.2", "+noise", "Gaussian", "-depth", "8",
                         "-compress", "none", made.back()}))
        std::abort();
      ++index;
    }
    return made;
  }();
  return files;
}

// The same five, aligned once by the suite's engine: the inputs of both combinations.
const std::vector<std::string>& Aligned() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> command = {ProgramBeside("align_wizard_tool"), "align",
                                        (BenchFolder() / "aligned_").string()};
    for (const std::string& photo : Photos()) command.push_back(photo);
    if (!RunReference(command)) std::abort();
    std::vector<std::string> made;
    for (int i = 0; i < static_cast<int>(Photos().size()); ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "aligned_%04d.tif", i);
      made.push_back((BenchFolder() / name).string());
    }
    return made;
  }();
  return files;
}

std::vector<std::string> With(std::vector<std::string> command, const std::vector<std::string>& files) {
  command.insert(command.end(), files.begin(), files.end());
  return command;
}

void Run(benchmark::State& state, const std::vector<std::string>& command, const char* failure) {
  TimeProgramRuns(state, command, failure);
  state.counters["megapixels"] = kWidth * static_cast<double>(kHeight) / 1e6;
  state.counters["photos"] = static_cast<double>(Photos().size());
}

void BM_AlignPhotos(benchmark::State& state) {
  Run(state, With({ProgramBeside("align_wizard_tool"), "align", (BenchFolder() / "ours_").string()}, Photos()),
      "the alignment failed");
}

void BM_AlignImageStackPeer(benchmark::State& state) {
  Run(state, With({"align_image_stack", "-s", "0", "-a", (BenchFolder() / "peer_").string()}, Photos()),
      "align_image_stack failed");
}

void BM_CombineExposures(benchmark::State& state) {
  Run(state, With({ProgramBeside("align_wizard_tool"), "combine", (BenchFolder() / "combined.tif").string()}, Aligned()),
      "the combination failed");
}

// ImageMagick's evaluation of the aligned photos into one file.
void EvaluatePeer(benchmark::State& state, const char* method) {
  std::vector<std::string> command = With({"convert"}, Aligned());
  for (const char* arg : {"-evaluate-sequence", method}) command.push_back(arg);
  command.push_back((BenchFolder() / (std::string(method) + ".tif")).string());
  Run(state, command, "-evaluate-sequence failed");
}

void BM_EvaluateMeanPeer(benchmark::State& state) { EvaluatePeer(state, "mean"); }

void BM_RemoveMovement(benchmark::State& state) {
  const std::string out = (BenchFolder() / "removed.tif").string();
  Run(state, With({ProgramBeside("align_wizard_tool"), "remove", out}, Aligned()), "the remove-movement pass failed");
}

void BM_EvaluateMedianPeer(benchmark::State& state) { EvaluatePeer(state, "median"); }

// The children run outside this process's CPU time: all are timed by the clock.
BENCHMARK(BM_AlignPhotos)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_AlignImageStackPeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_CombineExposures)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_EvaluateMeanPeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_RemoveMovement)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(BM_EvaluateMedianPeer)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunLibraryBenchmarks(argc, argv); }
