// SPDX-License-Identifier: GPL-3.0-or-later
// A real folder tree for the walk's tests: photos and other files in several levels, links
// to folders that lead back up the tree, and what `find` reports of the photos in it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace folder_tree {

namespace fs = std::filesystem;

// The extension text of the filters the tests use, and the same extensions for `find`.
inline constexpr wchar_t kExtensions[] = L"*.jpg;*.png;*.tif;";
inline const std::vector<std::string> kFindPatterns = {"*.jpg", "*.png", "*.tif"};

// Writes the files (paths relative to the root) and links `sub/back` to the root's parent
// folder of it and `sub/deep/up` to the root, so a walk that followed links would not end.
inline void Build(const fs::path& root) {
  for (const char* file : {"a.jpg", "B.JPG", "c.png", "notes.txt", "noext", "jpg", ".hidden.jpg", "sub/d.tif",
                           "sub/e.jpeg", "sub/deep/f.Png", "sub/deep/g.jpg.txt", "sub/deep/h.jp"}) {
    fs::create_directories((root / file).parent_path());
    kelvo::test::WriteFileBytes(root / file, "x");
  }
  fs::create_directory_symlink("..", root / "sub" / "back");
  fs::create_directory_symlink(root, root / "sub" / "deep" / "up");
}

// The photos below the folder as `find` lists them (links not followed), sorted.
inline std::vector<std::string> FoundByFind(const fs::path& root) {
  std::vector<std::string> args = {root.string(), "-type", "f", "("};
  for (const std::string& pattern : kFindPatterns) {
    if (args.back() != "(") args.push_back("-o");
    args.insert(args.end(), {"-iname", pattern});
  }
  args.push_back(")");
  const kelvo::test::RunResult found = kelvo::test::RunProgram("/usr/bin/find", args);
  EXPECT_EQ(found.exit_code, 0) << found.err;
  std::vector<std::string> files;
  std::istringstream lines(found.out);
  for (std::string line; std::getline(lines, line);) files.push_back(line);
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace folder_tree
