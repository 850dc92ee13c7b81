// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the archive's tests: an archive folder with its database, and the sqlite3 command
// as the independent reader of what the archive wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/catalog/archive_manager.h"
#include "tests/support/test_support.h"

namespace kba_archive_test {

// The output of one statement run by the sqlite3 command on the file, without its last line end.
inline std::string Sqlite3(const std::filesystem::path& database, const std::string& sql) {
  const kelvo::test::RunResult run = kelvo::test::RunProgram("/usr/bin/sqlite3", {database.string(), sql});
  EXPECT_EQ(run.exit_code, 0) << sql << ": " << run.err;
  std::string out = run.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A new folder holding a freshly created archive database.
inline std::filesystem::path NewArchiveFolder(const std::string& stem) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir(stem);
  EXPECT_EQ(KdaArchiveCreateDatabase(folder.wstring().c_str()), S_OK);
  return folder;
}

}  // namespace kba_archive_test
