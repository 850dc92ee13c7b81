// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste effect's result checked against the log-spiral mapping written afresh with numpy
// (droste_spiral_model.py beside this file): the planes are written into a folder as raw
// samples, rows from the top, and the model tells how many colour and opacity values of the
// first and last rows differ from its own and how alike the whole pictures are.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace droste_model {

struct Verdict {
  int wrongColours = -1, wrongOpacities = -1;
  double similarity = 0;
  std::string said;
};

// The planes (source and result: `channels` samples a pixel; mask and opacity: one) and the
// effect's eight values in their order.
inline Verdict Judge(const std::filesystem::path& folder, int width, int height, int channels,
                     const std::string& source, const std::string& mask, const std::string& result,
                     const std::string& opacity, std::initializer_list<double> settings) {
  kelvo::test::WriteFileBytes(folder / "source", source);
  kelvo::test::WriteFileBytes(folder / "mask", mask);
  kelvo::test::WriteFileBytes(folder / "result", result);
  kelvo::test::WriteFileBytes(folder / "opacity", opacity);
  std::vector<std::string> args = {(kelvo::test::SourceDir() / "tests/support/droste_spiral_model.py").string(),
                                   folder.string(), std::to_string(width), std::to_string(height),
                                   std::to_string(channels)};
  for (const double v : settings) {
    std::ostringstream text;
    text.precision(17);
    text << v;
    args.push_back(text.str());
  }
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", args);
  Verdict verdict;
  verdict.said = run.out + run.err;
  if (run.exit_code != 0) return verdict;
  std::istringstream answer(run.out);
  answer >> verdict.wrongColours >> verdict.wrongOpacities >> verdict.similarity;
  return verdict;
}

// Every value of the first and last rows the model's, and the whole picture structurally so.
inline void ExpectAgrees(const Verdict& verdict) {
  EXPECT_EQ(verdict.wrongColours, 0) << verdict.said;
  EXPECT_EQ(verdict.wrongOpacities, 0) << verdict.said;
  EXPECT_GT(verdict.similarity, 0.99) << verdict.said;
}

}  // namespace droste_model
