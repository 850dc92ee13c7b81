// SPDX-License-Identifier: GPL-3.0-or-later
// What every benchmark program does around its benchmarks: a temporary folder for the run's
// files, and a main that starts the support library, runs what the command line selects,
// stops the library and removes the folder.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <string>

#include "bench/bench_smoke.h"
#include "bench/bench_user_folders.h"
#include "kba/runtime.h"

// The run's temporary folder, made on first use, which also holds the user's folders.
inline const std::filesystem::path& BenchFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-bench-XXXXXX").string();
    const std::filesystem::path made(mkdtemp(pattern.data()));
    KeepUserFoldersIn(made);
    return made;
  }();
  return folder;
}

// `prepare`, when given, runs once the library has started and before any timing; `finish`
// after the benchmarks, before the library stops.
inline int RunLibraryBenchmarks(int argc, char** argv, void (*prepare)() = nullptr, void (*finish)() = nullptr) {
  BenchFolder();
  KbaInit();
  if (prepare) prepare();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (finish) finish();
  KbaDone();
  std::error_code ignored;
  std::filesystem::remove_all(BenchFolder(), ignored);
  return 0;
}

// The same for a program whose Qt peers and windows draw off screen, without a display.
inline int RunLibraryBenchmarksOffScreen(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return RunLibraryBenchmarks(argc, argv);
}
