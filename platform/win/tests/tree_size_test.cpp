// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/tree_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A tree of files, an empty file, a nested folder and links to a file and to a folder
// outside it: only the regular files inside count.
TEST(TreeSize, CountsRegularFilesOnlyAndNeverFollowsLinks) {
  const fs::path root = kelvo::test::MakeTempDir("tree_size");
  const fs::path tree = root / "tree", outside = root / "outside";
  fs::create_directories(tree / "inner" / "deeper");
  fs::create_directories(outside);
  kelvo::test::WriteFileBytes(tree / "a.jpg", std::string(100, 'a'));
  kelvo::test::WriteFileBytes(tree / "empty", "");
  kelvo::test::WriteFileBytes(tree / "inner" / "b.jpg", std::string(20, 'b'));
  kelvo::test::WriteFileBytes(tree / "inner" / "deeper" / "c.jpg", std::string(3, 'c'));
  kelvo::test::WriteFileBytes(outside / "big", std::string(5000, 'x'));
  fs::create_symlink(outside / "big", tree / "link-to-file");
  fs::create_directory_symlink(outside, tree / "inner" / "link-to-folder");

  // Files are the entries that are not folders: the links count as files, of no bytes.
  const struct {
    fs::path path;
    uint64_t bytes, files;
  } cases[] = {
      {tree, 123, 6},
      {tree / "inner", 23, 3},
      {tree / "a.jpg", 100, 1},
      {tree / "empty", 0, 1},
      {tree / "link-to-file", 0, 1},
      {tree / "inner" / "link-to-folder", 0, 1},
      {root / "missing", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kp::TreeFileBytes(c.path), c.bytes) << c.path;
    const kp::TreeContent content = kp::TreeContentOf(c.path);
    EXPECT_EQ(content.bytes, c.bytes) << c.path;
    EXPECT_EQ(content.files, c.files) << c.path;
  }
  // The walk names each folder it enters, and follows no link to a folder.
  std::vector<fs::path> examined;
  kp::TreeContentOf(tree, [&examined](const fs::path& folder) { examined.push_back(folder); });
  std::sort(examined.begin(), examined.end());
  EXPECT_EQ(examined, (std::vector<fs::path>{tree, tree / "inner", tree / "inner" / "deeper"}));
  fs::remove_all(root);
}

}  // namespace
