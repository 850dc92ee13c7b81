// SPDX-License-Identifier: GPL-3.0-or-later
// The support library, started for the whole benchmark run, and the run's temporary folder,
// removed at its end.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/runtime.h"

extern char** environ;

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

// Runs a reference program (found through PATH) with its arguments and waits for it; true
// when it started and ended with status 0.
inline bool RunReference(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  int status = 0;
  return posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
         waitpid(child, &status, 0) == child && status == 0;
}
