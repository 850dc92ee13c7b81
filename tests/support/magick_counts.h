// SPDX-License-Identifier: GPL-3.0-or-later
// ImageMagick's histogram of one channel of a picture, as the reference for the suite's counts.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace kelvo::test {

// Level to count of the channel ("R", "G" or "B") of what `source` gives to convert (a file,
// with any operations after it, such as a crop).
inline std::map<int, double> MagickChannelCounts(std::vector<std::string> source, const char* channel) {
  source.insert(source.end(), {"-channel", channel, "-separate", "-depth", "8", "-format", "%c", "histogram:info:-"});
  const auto run = RunProgram("/usr/bin/convert", source);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::map<int, double> counts;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(':'), grey = line.find("gray(");
    if (colon == std::string::npos || grey == std::string::npos) continue;
    counts[std::stoi(line.substr(grey + 5))] += std::stod(line.substr(0, colon));
  }
  return counts;
}

}  // namespace kelvo::test
