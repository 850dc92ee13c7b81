// SPDX-License-Identifier: GPL-3.0-or-later
// The companion files of a photo, each collected once.
#include "klu/utils/companion_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(CompanionFiles, ARawPhotoTakesItsSideFilesOnceAndAFolderNone) {
  const fs::path root = kelvo::test::MakeTempDir("companion_files");
  for (const char* name : {"IMG_1.CR2", "IMG_1.CR2.exifbak", "IMG_1.thm", "IMG_1.wav", "IMG_1.txt", "IMG_2.thm"})
    kelvo::test::WriteFileBytes(root / name, "x");
  std::vector<fs::path> list{root / "IMG_1.CR2", root / "IMG_1.wav"};
  CollectCompanionFiles(root / "IMG_1.CR2", &list, nullptr);
  std::vector<fs::path> expected{root / "IMG_1.CR2", root / "IMG_1.wav", root / "IMG_1.CR2.exifbak",
                                 root / "IMG_1.thm"};
  std::sort(list.begin() + 2, list.end());
  std::sort(expected.begin() + 2, expected.end());
  EXPECT_EQ(list, expected);

  const tagKdaSideFileKinds sameName{FALSE, FALSE, FALSE, FALSE, TRUE};
  std::vector<fs::path> others;
  CollectCompanionFiles(root / "IMG_1.CR2", &others, &sameName);
  EXPECT_NE(std::find(others.begin(), others.end(), root / "IMG_1.txt"), others.end());

  std::vector<fs::path> none;
  CollectCompanionFiles(root, &none, nullptr);
  EXPECT_TRUE(none.empty());
}

}  // namespace
