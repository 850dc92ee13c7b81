// SPDX-License-Identifier: GPL-3.0-or-later
// Backing up the metadata of 1,000 copies of the corpus's camera JPEGs beside each photo and
// restoring every backed-up block, through the browser's EXIF backups, beside exiv2 extracting
// all metadata of the same copies into .exv files (-ea) and inserting them again (-ia), one
// process for the whole batch. The copies are made afresh before each iteration, outside the
// timing; a restore works on copies whose backups the set-up wrote. Each reports the time per file.
// Run from the optimised build: build-release/bench/exif_backup_bench.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_smoke.h"
#include "kba/runtime.h"
#include "klu/browser/exif_backup/exif_backup_files.h"

namespace {

const int kFileCount = BenchWork(1000, 4);

// The support library, started for the whole run, and the run's copies with their backups
// (ours and exiv2's) written once.
struct RunScope {
  CameraCopies copies{kFileCount};
  std::vector<std::wstring> paths;
  std::vector<std::string> names;
  bool backedUp = true;
  RunScope() {
    KbaInit();
    for (const auto& file : copies.files) {
      paths.push_back(file.wstring());
      names.push_back(file.string());
    }
    for (const std::wstring& path : paths) backedUp = backedUp && BackUpExif(path);
    backedUp = backedUp && RunExiv2("-ea");
  }
  ~RunScope() { KbaDone(); }
  bool RunExiv2(const char* action) const {
    std::vector<std::string> args{"exiv2", "-q", "-f", action};
    args.insert(args.end(), names.begin(), names.end());
    return SpawnAndWait(args, true) == 0;
  }
};

RunScope& Run() {
  static RunScope scope;
  return scope;
}

// Times `work` over copies made afresh before each iteration; `failure` names a failed run.
template <typename Work>
void OnFreshCopies(benchmark::State& state, const char* failure, Work work) {
  RunScope& run = Run();
  if (!run.backedUp) return state.SkipWithError("the backups could not be made");
  for (auto _ : state) {
    state.PauseTiming();
    run.copies.Refresh();
    state.ResumeTiming();
    if (!work(run)) return state.SkipWithError(failure);
  }
  state.counters["per_file"] = PerFile(kFileCount);
}

void BackUp(benchmark::State& state) {
  OnFreshCopies(state, "a backup failed", [](const RunScope& run) {
    return std::all_of(run.paths.begin(), run.paths.end(), [](const std::wstring& path) { return BackUpExif(path); });
  });
}

void Restore(benchmark::State& state) {
  OnFreshCopies(state, "a restore failed", [](const RunScope& run) {
    return std::all_of(run.paths.begin(), run.paths.end(),
                       [](const std::wstring& path) { return RestoreExif(path, true); });
  });
}

// The references: one exiv2 process extracts, or inserts, the metadata of all the copies.
void Exiv2Extract(benchmark::State& state) {
  OnFreshCopies(state, "exiv2 -ea failed", [](const RunScope& run) { return run.RunExiv2("-ea"); });
}

void Exiv2Insert(benchmark::State& state) {
  OnFreshCopies(state, "exiv2 -ia failed", [](const RunScope& run) { return run.RunExiv2("-ia"); });
}

// The child processes run outside this process's CPU time: all are timed by the clock.
BENCHMARK(BackUp)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(Exiv2Extract)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(Restore)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();
BENCHMARK(Exiv2Insert)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
