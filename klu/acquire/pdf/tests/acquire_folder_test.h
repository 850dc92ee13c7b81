// SPDX-License-Identifier: GPL-3.0-or-later
// The frame of the extraction tests: a scratch folder with an empty target folder in it, and the
// progress record of a dialog whose cancel flag the test sets.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "klu/acquire/pdf/acquire_progress.h"
#include "tests/support/test_support.h"

class AcquireFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir();
    out_ = dir_ / "out";
    std::filesystem::create_directories(out_);
    progress_.cancelled = &cancelled_;
  }
  static std::vector<std::filesystem::path> Files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  std::filesystem::path dir_, out_;
  bool cancelled_ = false;
  AcquireProgress progress_;
};
