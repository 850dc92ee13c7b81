// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim/operating_mode.h"
#include "kba/kim_settings.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

// Checks that each mode request ends in mode 1, and which format rows are then offered for opening
// and saving. The library case runs a separate probe program, because its result depends on files
// beside the executable.
TEST(OperatingMode, SelectsFullModeWhateverTheArgument) {
  for (int argument : {0, 1, 2, -7}) {
    EXPECT_EQ(KimSetOperatingMode(argument), 1) << argument;
    EXPECT_EQ(KimGetOperatingMode(), 1) << argument;
  }
}

TEST(OperatingMode, OffersEveryFormatButRwzForOpening) {
  KimSetOperatingMode(0);
  std::vector<int> expected;
  // Rows 0 to 64 without 59 leave 64 rows in ascending order.
  for (int row = 0; row < 65; ++row) {
    if (row != 59) expected.push_back(row);
  }
  const auto rows = KimGetImportFormatRows();
  EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), expected);
}

TEST(OperatingMode, OffersElevenFormatsForSaving) {
  KimSetOperatingMode(0);
  const auto rows = KimGetExportFormatRows();
  EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), (std::vector<int>{0, 1, 2, 3, 6, 9, 10, 13, 14, 32, 63}));
}

TEST(OperatingMode, RwzLibraryBesideProgramAddsRwzRowLast) {
  struct Case {
    const char* library;  // placed beside the program, or null
    std::string output;
  };
  // The output is a row count and the last row: 64 rows ending in 64, or 65 with row 59 at the
  // end.
  for (const Case& c : {Case{nullptr, "64 64\n"}, Case{"librwz_sdk_s.so", "65 59\n"}, Case{"librwz_sdk.so", "65 59\n"},
                        Case{"librwz_other.so", "64 64\n"}}) {
    const fs::path dir = kelvo::test::MakeTempDir("rwz");
    // Copied so that the program's own directory is the fresh one for this case.
    fs::copy_file(kelvo::test::TestBinDir() / "kba_kim_format_rows_probe", dir / "probe");
    // The text is no loadable library, so the extra row can depend only on the file being there
    // under a known name.
    if (c.library) kelvo::test::WriteFileBytes(dir / c.library, "not a library");
    const auto run = kelvo::test::RunProgram(dir / "probe");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.output) << (c.library ? c.library : "none");
  }
}
