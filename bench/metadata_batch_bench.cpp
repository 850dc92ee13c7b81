// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics and find and replace over 10,000 photos, each side as one whole process over
// the same files: the suite's tool (metadata_batch_tool) beside exiftool. The statistics count
// the photos by camera model, against exiftool -csv grouped by the tests' short script; find and
// replace changes "red" to "blue" in every title without regard to case, against exiftool's
// substitution of the same expression, both on fresh copies made before each iteration outside
// the timing. The photos are eight tagged variants, each copied 1,250 times.
// Run from the optimised build: build-release/bench/metadata_batch_bench.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"

namespace fs = std::filesystem;

namespace {

const int kFileCount = BenchWork(10000, 16);
constexpr int kVariants = 8;
constexpr const char* kModels[] = {"Alpha", "ALPHA", "Beta", "Gamma 2", "Gamma 11", "Delta", "Beta", "Epsilon"};
constexpr const char* kTitles[] = {"red barn", "Red door", "old red car", "reddish sky",
                                   "blue lake", "RED roof", "no colour", "red, red and red"};

struct Photos {
  fs::path root = fs::temp_directory_path() / ("metadata_batch_bench_" + std::to_string(::getpid()));
  fs::path originals = root / "originals", copies = root / "copies";
  std::vector<std::string> names;
  bool made = false;

  Photos() {
    fs::create_directories(originals);
    fs::create_directories(copies);
    const fs::path seed = root / "seed.jpg";
    if (!RunReference({"convert", "-size", "160x120", "plasma:", seed.string()})) return;
    std::vector<std::string> tag{"exiftool", "-q", "-q", "-overwrite_original"};
    for (int v = 0; v < kVariants; ++v) {
      const fs::path variant = root / ("variant" + std::to_string(v) + ".jpg");
      fs::copy_file(seed, variant);
      tag.insert(tag.end(), {std::string("-Model=") + kModels[v], std::string("-XMP-dc:Title=") + kTitles[v],
                             variant.string(), "-execute", "-q", "-q", "-overwrite_original"});
    }
    tag.resize(tag.size() - 4);
    if (!RunReference(tag)) return;
    for (int i = 0; i < kFileCount; ++i) {
      names.push_back("IMG_" + std::to_string(10000 + i) + ".jpg");
      fs::copy_file(root / ("variant" + std::to_string(i % kVariants) + ".jpg"), originals / names.back());
    }
    made = true;
  }
  ~Photos() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  std::vector<std::string> Files(const fs::path& folder) const {
    std::vector<std::string> files;
    for (const auto& name : names) files.push_back((folder / name).string());
    return files;
  }
  void Refresh() const {
    for (const auto& name : names) fs::copy_file(originals / name, copies / name, fs::copy_options::overwrite_existing);
  }
};

Photos& Shared() {
  static Photos photos;
  return photos;
}

std::string Tool() { return (fs::path(KELVO_BENCH_DIR) / "metadata_batch_tool").string(); }

bool RunQuiet(std::vector<std::string> args) { return SpawnAndWait(std::move(args), true) == 0; }

void StatisticsOfModels(benchmark::State& state) {
  Photos& photos = Shared();
  if (!photos.made) return state.SkipWithError("the photos could not be made");
  std::vector<std::string> args{Tool(), "stats", "36"};
  for (const auto& file : photos.Files(photos.originals)) args.push_back(file);
  for (auto _ : state) {
    if (!RunQuiet(args)) return state.SkipWithError("the tool failed");
  }
  state.counters["files"] = kFileCount;
}

void ExiftoolCsvGroupedByScript(benchmark::State& state) {
  Photos& photos = Shared();
  if (!photos.made) return state.SkipWithError("the photos could not be made");
  const std::string script = (fs::path(KELVO_SOURCE_DIR) / "klu/dialogs/statistics/tests/group_classes.py").string();
  const std::string command = "exiftool -csv -n -Model '" + photos.originals.string() + "' | python3 '" + script + "' Model";
  for (auto _ : state) {
    if (!RunQuiet({"sh", "-c", command})) return state.SkipWithError("exiftool or the script failed");
  }
  state.counters["files"] = kFileCount;
}

void ReplaceInTitles(benchmark::State& state) {
  Photos& photos = Shared();
  if (!photos.made) return state.SkipWithError("the photos could not be made");
  std::vector<std::string> args{Tool(), "replace", "red", "blue"};
  for (const auto& file : photos.Files(photos.copies)) args.push_back(file);
  for (auto _ : state) {
    state.PauseTiming();
    photos.Refresh();
    state.ResumeTiming();
    if (!RunQuiet(args)) return state.SkipWithError("the tool failed");
  }
  state.counters["files"] = kFileCount;
}

void ExiftoolReplaceInTitles(benchmark::State& state) {
  Photos& photos = Shared();
  if (!photos.made) return state.SkipWithError("the photos could not be made");
  const std::vector<std::string> args{"exiftool", "-q", "-q", "-overwrite_original", "-XMP-dc:Title<${XMP-dc:Title;s/red/blue/gi}",
                                      photos.copies.string()};
  for (auto _ : state) {
    state.PauseTiming();
    photos.Refresh();
    state.ResumeTiming();
    if (!RunQuiet(args)) return state.SkipWithError("exiftool failed");
  }
  state.counters["files"] = kFileCount;
}

// The child processes run outside this process's CPU time: all are timed by the clock.
BENCHMARK(StatisticsOfModels)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ExiftoolCsvGroupedByScript)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ReplaceInTitles)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ExiftoolReplaceInTitles)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
