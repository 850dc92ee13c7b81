// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/kept_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A listing is kept only for a folder that has been left alone for a while: the folder settles
// first, so that the listings before the changes are kept ones.
TEST(KeptListing, EveryChangeOfTheFolderIsSeenByTheNextListing) {
  const fs::path dir = kelvo::test::MakeTempDir("kept");
  const std::string folder = dir.string() + "/";
  kelvo::test::WriteFileBytes(dir / "a.idc", "a");
  fs::create_directory(dir / "folder.idc");
  kelvo::test::WriteFileBytes(dir / "guide.lng", "g");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(KbaKeptFileNames(folder, "*.idc"), std::vector<std::string>{"a.idc"});
  EXPECT_EQ(KbaKeptFileNames(folder, "*.lng"), std::vector<std::string>{"guide.lng"});

  kelvo::test::WriteFileBytes(dir / "b.idc", "b");
  fs::remove(dir / "guide.lng");
  EXPECT_EQ(Sorted(KbaKeptFileNames(folder, "*.idc")), (std::vector<std::string>{"a.idc", "b.idc"}));
  EXPECT_EQ(KbaKeptFileNames(folder, "*.lng"), std::vector<std::string>{});
}
