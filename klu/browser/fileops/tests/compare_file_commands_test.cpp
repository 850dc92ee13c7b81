// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/compare_file_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "klu/browser/fileops/run_file_operation.h"
#include "klu/browser/fileops/tests/finish_file_operations.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;

// Types 0, 1 and 2 copy, move and delete here. Each file holds its own name as its content, so a
// mixed-up source would show in the bytes read back.
TEST(CompareFileCommands, TheComparePreviewsCopyMoveAndDeleteRunThroughTheBrowsersFileOperations) {
  const fs::path photos = kelvo::test::MakeTempDir("compare"), out = kelvo::test::MakeTempDir("compare-out");
  for (const char* name : {"copied.jpg", "moved.jpg", "deleted.jpg"}) kelvo::test::WriteFileBytes(photos / name, name);
  // Adds one zero; c_str() supplies the second, which ends the list.
  const auto source = [&](const char* name) { return (photos / name).wstring() + L'\0'; };
  CBrowserCompareFileCommands commands;
  EXPECT_TRUE(commands.RunFileOperation(nullptr, out.wstring().c_str(), source("copied.jpg").c_str(), 0));
  EXPECT_TRUE(commands.RunFileOperation(nullptr, out.wstring().c_str(), source("moved.jpg").c_str(), 1));
  EXPECT_TRUE(commands.RunFileOperation(nullptr, nullptr, source("deleted.jpg").c_str(), 2));
  // TRUE from a copy or move only means that it started on its own thread, so the files are
  // checked after this wait.
  ASSERT_TRUE(FinishFileOperations());
  EXPECT_EQ(ReadFileBytes(out / "copied.jpg"), "copied.jpg");
  EXPECT_TRUE(fs::exists(photos / "copied.jpg"));
  EXPECT_EQ(ReadFileBytes(out / "moved.jpg"), "moved.jpg");
  EXPECT_FALSE(fs::exists(photos / "moved.jpg"));
  EXPECT_FALSE(fs::exists(photos / "deleted.jpg"));
  // The space before and newline after the path keep a longer path from matching.
  const std::string listed = kelvo::test::RunProgram("/usr/bin/trash-list").out;
  EXPECT_NE(listed.find(" " + (photos / "deleted.jpg").string() + "\n"), std::string::npos) << listed;
}

}  // namespace
