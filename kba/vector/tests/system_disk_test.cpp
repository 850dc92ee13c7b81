// SPDX-License-Identifier: GPL-3.0-or-later
// The system disk's free space against what df reports for the temporary folder's volume, and
// the fallback when there is no temporary folder to ask about.
#include "kba/system_disk.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// df's free megabytes of the volume that holds the path.
long DfFreeMegabytes(const std::string& path) {
  const std::string command = "df --output=avail -B1048576 '" + path + "' | tail -n 1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  long megabytes = -1;
  if (std::fscanf(pipe, "%ld", &megabytes) != 1) megabytes = -1;
  pclose(pipe);
  return megabytes;
}

TEST(SystemDisk, FreeSpaceOfTheTemporaryFolderMatchesDf) {
  const std::string temp = std::filesystem::temp_directory_path().string();
  const long df = DfFreeMegabytes(temp);
  ASSERT_GE(df, 0) << "df gave no answer for " << temp;
  // df rounds up, we round down, and other programs write meanwhile.
  EXPECT_NEAR(static_cast<double>(KvdGetSystemDiskFreeSpaceInMB()), static_cast<double>(df), 64.0);
}

TEST(SystemDisk, MissingTemporaryFolderAnswersTheFallback) {
  const char* saved = getenv("TMPDIR");
  const std::string keep = saved ? saved : "";
  setenv("TMPDIR", "/nonexistent-kelvo-folder", 1);
  EXPECT_EQ(KvdGetSystemDiskFreeSpaceInMB(), 100u);
  if (saved)
    setenv("TMPDIR", keep.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
