// SPDX-License-Identifier: GPL-3.0-or-later
// A benchmark run keeps what the suite stores for its user (settings, template caches, data) in
// the run's own folder, so it neither reads nor leaves anything in the user's folders.
#pragma once

#include <stdlib.h>

#include <filesystem>

inline void KeepUserFoldersIn(const std::filesystem::path& run_folder) {
  setenv("XDG_DATA_HOME", (run_folder / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (run_folder / "config").c_str(), 1);
}
