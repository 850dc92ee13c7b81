// SPDX-License-Identifier: GPL-3.0-or-later
// The free name of an existing file counts from 1 and is taken at once, so that two writers
// asking one after the other never get the same name.
#include "klu/shell/free_file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(FreeFileName, CountsFromOneAndReservesEachName) {
  const fs::path dir = kelvo::test::MakeTempDir("free_names");
  std::ofstream(dir / "name.jpg") << "photo";
  wchar_t out[MAX_PATH + 1] = {};
  const std::wstring path = (dir / "name.jpg").wstring();
  ASSERT_TRUE(MakeFreeFileName(path.c_str(), out, MAX_PATH + 1));
  EXPECT_EQ(fs::path(out), dir / "name (1).jpg");
  EXPECT_TRUE(fs::exists(dir / "name (1).jpg"));  // reserved as an empty file
  EXPECT_EQ(fs::file_size(dir / "name (1).jpg"), 0u);
  ASSERT_TRUE(MakeFreeFileName(path.c_str(), out, MAX_PATH + 1));
  EXPECT_EQ(fs::path(out), dir / "name (2).jpg");
  std::ofstream(dir / "bare") << "x";
  ASSERT_TRUE(MakeFreeFileName((dir / "bare").wstring().c_str(), out, MAX_PATH + 1));
  EXPECT_EQ(fs::path(out), dir / "bare (1)");
  EXPECT_EQ(fs::file_size(dir / "name.jpg"), 5u);
}

TEST(FreeFileName, AFolderThatCannotTakeFilesGivesNoName) {
  wchar_t out[MAX_PATH + 1] = {};
  EXPECT_FALSE(MakeFreeFileName(L"/nonexistent-folder/x.jpg", out, MAX_PATH + 1));
  EXPECT_FALSE(MakeFreeFileName(nullptr, out, MAX_PATH + 1));
}

}  // namespace
