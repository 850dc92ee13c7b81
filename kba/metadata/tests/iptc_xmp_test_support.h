// SPDX-License-Identifier: GPL-3.0-or-later
// The reference tool's reading of the IPTC and XMP tags of a file, for the tests of those
// records.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace iptc_xmp_test {

// Separates the members of a list in the tool's answers (its line output shows control
// characters as dots, so the separator is printable).
inline constexpr char kListSeparator[] = "|~|";

// Tag name (with its group, "IPTC:City") to value as the tool reads the file with numbers
// unformatted, lists joined by kListSeparator; `options` select tags and character sets. The
// tool cuts trailing blanks of values and shows control characters as dots. A tool that does
// not run fails the calling test.
inline std::map<std::string, std::string> ExiftoolTags(const std::filesystem::path& file,
                                                      const std::vector<std::string>& options) {
  std::vector<std::string> args = {"-args", "-a", "-G1", "-n", "-sep", kListSeparator};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(file.string());
  const kelvo::test::RunResult result = kelvo::test::RunProgram("/usr/bin/exiftool", args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::map<std::string, std::string> tags;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (line.size() > 1 && line[0] == '-' && equals != std::string::npos)
      tags[line.substr(1, equals - 1)] = line.substr(equals + 1);
  }
  return tags;
}

// The tags that differ between two readings, each with its two values ("" when absent).
inline std::map<std::string, std::pair<std::string, std::string>> ChangedTags(
    const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::map<std::string, std::pair<std::string, std::string>> changed;
  for (const auto& [tag, value] : before)
    if (!after.count(tag) || after.at(tag) != value) changed[tag] = {value, after.count(tag) ? after.at(tag) : ""};
  for (const auto& [tag, value] : after)
    if (!before.count(tag)) changed[tag] = {"", value};
  return changed;
}

}  // namespace iptc_xmp_test
