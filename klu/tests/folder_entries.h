// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests read of a folder on disk to see what an operation left in it.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace folder_entries {

// The names of the folder's entries (files, folders and links alike), sorted.
inline std::set<std::string> EntryNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The first file named `name` somewhere below `root`, or an empty path.
inline std::filesystem::path FindBelow(const std::filesystem::path& root, const std::filesystem::path& name) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored)) {
    if (entry.path().filename() == name) return entry.path();
  }
  return {};
}

}  // namespace folder_entries
