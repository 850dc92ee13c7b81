// SPDX-License-Identifier: GPL-3.0-or-later
// Batch filter chains over 100 photos of 24 megapixels, each side a whole process over the same
// files into a folder of its own, timed by the clock:
// - fit into 1920 x 1920 (Lanczos), unsharp mask and JPEG at quality 85: the filter queue (the
//   engine's driver program) beside one mogrify process with the same steps;
// - a chain that changes no pixel (JPEG at quality 85 into another folder) beside djpeg piped
//   into cjpeg for every file.
// Both report files per second. Run from the optimised build: build-release/bench/filter_chain_bench.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_run.h"
#include "bench/bench_spawn.h"

namespace {

namespace fs = std::filesystem;

const int kPhotos = static_cast<int>(BenchWork<int64_t>(100, 2));

// The photos, made once: one 6000 x 4000 picture with detail, copied.
const std::vector<std::string>& Photos() {
  static const std::vector<std::string> photos = [] {
    std::vector<std::string> paths;
    const fs::path folder = BenchFolder() / "photos";
    fs::create_directories(folder);
    const std::string size = BenchSmoke() ? "600x400" : "6000x4000";
    const fs::path first = folder / "photo000.jpg";
    RunQuietly({"convert", "-size", size, "gradient:navy-orange", "-attenuate", "0.6", "+noise", "Gaussian",
                "-quality", "92", first.string()});
    for (int i = 0; i < kPhotos; ++i) {
      const fs::path copy = folder / ("photo" + std::to_string(1000 + i).substr(1) + ".jpg");
      if (i > 0) fs::copy_file(first, copy, fs::copy_options::overwrite_existing);
      paths.push_back(copy.string());
    }
    return paths;
  }();
  return photos;
}

// An empty output folder for one side.
std::string FreshOutput(const std::string& name) {
  const fs::path folder = BenchFolder() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}

void RunTimed(benchmark::State& state, const std::string& output, const std::function<bool(const std::string&)>& run) {
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = FreshOutput(output);
    state.ResumeTiming();
    if (!run(folder)) {
      state.SkipWithError("the run failed");
      return;
    }
  }
  state.counters["files_per_s"] = benchmark::Counter(kPhotos, benchmark::Counter::kIsIterationInvariantRate);
}

bool RunDriver(const std::string& chain, const std::string& folder) {
  std::vector<std::string> args{KELVO_FILTER_DRIVER, "--chain", chain + " | Path PPFolderR=1 PPFolder=" + folder};
  args.insert(args.end(), Photos().begin(), Photos().end());
  return SpawnAndWait(args, true) == 0;
}

void QueueFitUnsharpJpeg(benchmark::State& state) {
  Photos();
  RunTimed(state, "queue", [](const std::string& folder) {
    return RunDriver(
        "Size PSNoCropWidth=1920 PSNoCropHeight=1920 PSIQuality=6 | Unsharp Type=1 Strength=50 Radius=20.0 "
        "Treshold=0 | Format PFPalette=90 PFJpegQuality=85",
        folder);
  });
}

void MogrifyFitUnsharpJpeg(benchmark::State& state) {
  Photos();
  RunTimed(state, "mogrify", [](const std::string& folder) {
    std::vector<std::string> args{"mogrify", "-path",  folder,      "-filter", "Lanczos", "-resize", "1920x1920",
                                  "-unsharp", "3x2+0.5+0", "-quality", "85"};
    args.insert(args.end(), Photos().begin(), Photos().end());
    return RunQuietly(args);
  });
}

void QueuePixelsUnchangedJpeg(benchmark::State& state) {
  Photos();
  RunTimed(state, "queue_plain", [](const std::string& folder) {
    return RunDriver("Format PFPalette=90 PFJpegQuality=85", folder);
  });
}

void DjpegCjpeg(benchmark::State& state) {
  Photos();
  RunTimed(state, "djpeg", [](const std::string& folder) {
    std::vector<std::string> args{"sh", "-c",
                                  "for f in \"$@\"; do djpeg \"$f\" | cjpeg -quality 85 > \"" + folder +
                                      "/$(basename \"$f\")\" || exit 1; done",
                                  "sh"};
    args.insert(args.end(), Photos().begin(), Photos().end());
    return RunQuietly(args);
  });
}

BENCHMARK(QueueFitUnsharpJpeg)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(MogrifyFitUnsharpJpeg)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(QueuePixelsUnchangedJpeg)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseRealTime();
BENCHMARK(DjpegCjpeg)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
