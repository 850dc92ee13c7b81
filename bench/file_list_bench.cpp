// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's file list of a folder of 10,000 small titled photos, each side one whole
// process over the same folder: the suite's generator (file_list_tool, the dialog on the
// headless host) writing "name<TAB>title" a line, beside exiftool printing the same two fields
// a file. Before any timing both lists are read back and must hold the same lines. The photos
// are eight titled variants, each copied 1,250 times.
// Run from the optimised build: build-release/bench/file_list_bench.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_smoke.h"
#include "bench/bench_spawn.h"

namespace fs = std::filesystem;

namespace {

const int kFileCount = BenchWork(10000, 16);
constexpr int kVariants = 8;
constexpr const char* kTitles[] = {"Harbour at dawn", "Old town", "Grandmother's garden", "Snow, again",
                                   "Bridge & river", "Market day", "Café corner", "Night train"};
constexpr const char* kTemplate = "{NAME#S:\".\"}{EXT}{TAB}{T}";

struct Photos {
  fs::path root = fs::temp_directory_path() / ("file_list_bench_" + std::to_string(::getpid()));
  fs::path folder = root / "photos";
  bool made = false;

  Photos() {
    fs::create_directories(folder);
    const fs::path seed = root / "seed.jpg";
    if (!RunReference({"convert", "-size", "32x24", "plasma:", seed.string()})) return;
    std::vector<std::string> tag{"exiftool", "-q", "-q", "-overwrite_original"};
    for (int v = 0; v < kVariants; ++v) {
      const fs::path variant = Variant(v);
      fs::copy_file(seed, variant);
      tag.insert(tag.end(), {std::string("-XMP-dc:Title=") + kTitles[v], variant.string(), "-execute", "-q", "-q",
                             "-overwrite_original"});
    }
    tag.resize(tag.size() - 4);
    if (!RunReference(tag)) return;
    for (int i = 0; i < kFileCount; ++i)
      fs::copy_file(Variant(i % kVariants), folder / ("IMG_" + std::to_string(10000 + i) + ".jpg"));
    made = true;
  }
  ~Photos() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path Variant(int v) const { return root / ("variant" + std::to_string(v) + ".jpg"); }
  fs::path List() const { return root / "list.txt"; }
};

Photos& Shared() {
  static Photos photos;
  return photos;
}

std::string Tool() { return (fs::path(KELVO_BENCH_DIR) / "file_list_tool").string(); }

std::string Shell(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[65536];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  return pclose(pipe) == 0 ? out : "";
}

std::vector<std::string> ToolArgs(const Photos& photos) {
  return {Tool(), photos.folder.string(), kTemplate, photos.List().string()};
}

std::vector<std::string> ExiftoolArgs(const Photos& photos) {
  return {"exiftool", "-q", "-q", "-r", "-p", "$FileName\t$Title", photos.folder.string()};
}

// Whether both sides list the same lines, sorted: the generator's list (UTF-16LE with CR LF
// line ends, read back by iconv) and exiftool's output.
bool SameLines(const Photos& photos) {
  fs::remove(photos.List());
  if (SpawnAndWait(ToolArgs(photos), true) != 0) return false;
  const std::string ours = Shell("iconv -f UTF-16LE -t UTF-8 '" + photos.List().string() + "' | tr -d '\\r' | sort");
  const std::string theirs = Shell("exiftool -q -q -r -p '$FileName\t$Title' '" + photos.folder.string() + "' | sort");
  return !ours.empty() && ours == theirs && std::count(ours.begin(), ours.end(), '\n') == kFileCount;
}

bool Ready(benchmark::State& state) {
  Photos& photos = Shared();
  if (!photos.made) {
    state.SkipWithError("the photos could not be made");
    return false;
  }
  static const bool same = SameLines(photos);
  if (!same) state.SkipWithError("the generator's list and exiftool's lines differ");
  return same;
}

void GenerateFileList(benchmark::State& state) {
  if (!Ready(state)) return;
  const Photos& photos = Shared();
  const auto args = ToolArgs(photos);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(photos.List());
    state.ResumeTiming();
    if (SpawnAndWait(args, true) != 0) return state.SkipWithError("the generator failed");
  }
  state.counters["files"] = kFileCount;
}

void ExiftoolPrintFormat(benchmark::State& state) {
  if (!Ready(state)) return;
  const auto args = ExiftoolArgs(Shared());
  for (auto _ : state) {
    if (SpawnAndWait(args, true) != 0) return state.SkipWithError("exiftool failed");
  }
  state.counters["files"] = kFileCount;
}

// The child processes run outside this process's CPU time: both are timed by the clock.
BENCHMARK(GenerateFileList)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(ExiftoolPrintFormat)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
