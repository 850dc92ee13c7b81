// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/colour_reference.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "tests/support/test_support.h"

namespace kelvo::test {

// Writes the colours to a temporary file, one line each, feeds it to transicc through the shell
// and parses the printed numbers back into one vector per colour. A failed run or a differing
// number of answers is recorded as a test failure, but the function still returns whatever it
// parsed.
std::vector<std::vector<double>> ReferenceColours(const std::string& input, const std::string& output,
                                                  const std::vector<std::vector<double>>& colours, int intent) {
  std::ostringstream values;
  for (const auto& colour : colours) {
    for (double value : colour) values << value << ' ';
    values << '\n';
  }
  const std::filesystem::path list = MakeTempDir("transicc") / "values.txt";
  WriteFileBytes(list, values.str());
  // The shell is needed for the input redirect, and the single quotes keep it from expanding the
  // asterisk in names such as *sRGB.
  const std::string command = "transicc -n -t" + std::to_string(intent) + " -i '" + input + "' -o '" + output +
                              "' < '" + list.string() + "'";
  const RunResult run = RunProgram("/bin/sh", {"-c", command});
  EXPECT_EQ(run.exit_code, 0) << "transicc failed: " << run.err;
  std::vector<std::vector<double>> answers;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream numbers(line);
    std::vector<double> colour;
    double value = 0;
    while (numbers >> value) colour.push_back(value);
    // The banner lines begin with words; values begin with a digit or a minus sign.
    const bool values_line = !line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-');
    // Reading stops at the first text that is no number, so words after the values are ignored.
    if (values_line && !colour.empty()) answers.push_back(colour);
  }
  EXPECT_EQ(answers.size(), colours.size()) << run.out;
  return answers;
}

}  // namespace kelvo::test
