// SPDX-License-Identifier: GPL-3.0-or-later
// The support library, started for the whole benchmark run, and the run's temporary folder,
// removed at its end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_spawn.h"
#include "kba/runtime.h"

inline const std::filesystem::path& BenchFolder() {
  struct RunScope {
    std::filesystem::path folder;
    RunScope() {
      KbaInit();
      std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-bench-XXXXXX").string();
      folder = mkdtemp(pattern.data());
    }
    ~RunScope() {
      KbaDone();
      std::filesystem::remove_all(folder);
    }
  };
  static const RunScope scope;
  return scope.folder;
}
