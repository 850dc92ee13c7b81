// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of the corpus's camera JPEGs that the metadata benchmarks work on, their per-file
// counter, and running a reference tool over them.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_spawn.h"

// The corpora: KELVO_CORPORA_DIR, else the "shared/corpora" folder beside the source tree of
// the build that holds this program (<source>/<build>/bench/<program>).
inline std::filesystem::path BenchCorporaDir() {
  if (const char* corpora = std::getenv("KELVO_CORPORA_DIR")) return corpora;
  const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
  return program.parent_path().parent_path().parent_path().parent_path() / "shared" / "corpora";
}

// A new temporary folder of `count` copies of the corpus's camera JPEGs, taken in turn;
// removed with the object.
struct CameraCopies {
  std::filesystem::path folder;
  std::vector<std::filesystem::path> sources;
  std::vector<std::filesystem::path> files;

  explicit CameraCopies(int count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    for (const auto& entry : std::filesystem::directory_iterator(BenchCorporaDir() / "exiftool-images"))
      if (entry.path().extension() == ".jpg") sources.push_back(entry.path());
    if (sources.empty()) std::abort();
    std::sort(sources.begin(), sources.end());
    for (int i = 0; i < count; ++i) files.push_back(folder / ("photo" + std::to_string(i) + ".jpg"));
    Refresh();
  }
  ~CameraCopies() { std::filesystem::remove_all(folder); }

  // Copies the originals over the copies again (after a run that changed them); the copies
  // are writable whatever the originals are.
  void Refresh() const {
    for (size_t i = 0; i < files.size(); ++i) {
      std::filesystem::copy_file(sources[i % sources.size()], files[i],
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::permissions(files[i], std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    }
  }
};

// The time per file of an iteration that handles `count` files once.
inline benchmark::Counter PerFile(int count) {
  return benchmark::Counter(static_cast<double>(count),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs a program (found on the PATH) with its output thrown away; true when it exited.
inline bool RunQuietly(std::vector<std::string> args) {
  const int status = SpawnAndWait(std::move(args), true);
  return status != -1 && WIFEXITED(status);
}
