// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's tests hand their cases, one a line, to a Python script that checks them with
// tools no one here wrote (fractions, colorsys, numpy, shapely) and prints what it found.
#pragma once

#include <string>

#include "tests/support/test_support.h"

// What the script (run by /usr/bin/python3 with the cases' file as its argument) printed, or
// its error output after "failed: " when it did not end with 0.
inline std::string PythonVerdict(const char* script, const std::string& cases) {
  const std::filesystem::path file = kelvo::test::MakeTempDir("oracle") / "cases.txt";
  kelvo::test::WriteFileBytes(file, cases);
  const kelvo::test::RunResult python = kelvo::test::RunProgram("/usr/bin/python3", {"-c", script, file.string()});
  return python.exit_code == 0 ? python.out : "failed: " + python.err;
}
