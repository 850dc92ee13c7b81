// SPDX-License-Identifier: GPL-3.0-or-later
// The support library, started for the whole benchmark run, and the run's temporary folder,
// removed at its end.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_spawn.h"
#include "bench/bench_smoke.h"
#include "bench/bench_user_folders.h"
#include "kba/runtime.h"

inline const std::filesystem::path& BenchFolder() {
  struct RunFolder {
    std::filesystem::path folder;
    RunFolder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-bench-XXXXXX").string();
      folder = mkdtemp(pattern.data());
      KeepUserFoldersIn(folder);
    }
    ~RunFolder() { std::filesystem::remove_all(folder); }
  };
  // The library stops before the folder goes. The folder is made first and on its own, so that
  // a start that ends the process (resources that cannot be loaded) still removes it.
  struct Library {
    Library() { KbaInit(); }
    ~Library() { KbaDone(); }
  };
  static const RunFolder run;
  static const Library library;
  return run.folder;
}

// The times of `rounds` runs of the work, in milliseconds, shortest first.
inline std::vector<double> SortedTimesMs(int rounds, const std::function<void()>& work) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times;
}

// The best of `rounds` runs of the work, in milliseconds.
inline double BestOfMs(int rounds, const std::function<void()>& work) {
  double best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}
