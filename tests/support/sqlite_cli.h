// SPDX-License-Identifier: GPL-3.0-or-later
// The sqlite3 program as an oracle for the database files the suite writes: it shares none of
// their code.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace kelvo::test {

// What the sqlite3 program prints for the SQL on the file, without the last line end.
inline std::string SqliteCli(const std::filesystem::path& file, const std::string& sql) {
  const RunResult run = RunProgram("/usr/bin/sqlite3", {file.string(), sql});
  EXPECT_EQ(run.exit_code, 0) << sql << ": " << run.err;
  std::string out = run.out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace kelvo::test
