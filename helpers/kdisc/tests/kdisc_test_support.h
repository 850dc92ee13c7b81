// SPDX-License-Identifier: GPL-3.0-or-later
// What the burner's tests share: the independent tools they read their discs with, and the
// engine's log lines collected.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "helpers/kdisc/burn_engine.h"
#include "tests/support/test_support.h"

namespace kdisc_test {

// The standard output of the tool from /usr/bin; a test failure when it does not exit with 0.
inline std::string RunTool(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment = {}) {
  const auto result = kelvo::test::RunProgram(std::filesystem::path("/usr/bin") / program, arguments, environment);
  EXPECT_EQ(0, result.exit_code) << program << ": " << result.err;
  return result.out;
}

// A notification callback that keeps the log lines in the vector its user value points at.
inline int RecordLogLines(int code, const void* data, void* user) {
  if (code == kNotifyLogLine) {
    static_cast<std::vector<std::string>*>(user)->push_back(static_cast<const SKRELogLine*>(data)->text);
  }
  return 0;
}

}  // namespace kdisc_test
