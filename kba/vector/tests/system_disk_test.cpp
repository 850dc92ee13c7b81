// SPDX-License-Identifier: GPL-3.0-or-later
// The system disk's free space against what df reports for the volume of the suite's temporary
// folder (TMPDIR, else /tmp), and the fallback when there is no temporary folder to ask about.
#include "kba/system_disk.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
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

// Our free megabytes against df's for the volume of the path (df rounds up, we round down).
// Other tests write and delete files on the same disk meanwhile, so the comparison is made on a
// reading of ours that df's readings just before and after agree with.
void ExpectFreeSpaceMatchesDf(const std::string& path) {
  constexpr int kAttempts = 10;
  constexpr long kStill = 4;  // megabytes
  for (int attempt = 1;; ++attempt) {
    const long before = DfFreeMegabytes(path);
    ASSERT_GE(before, 0) << "df gave no answer for " << path;
    const auto ours = static_cast<double>(KvdGetSystemDiskFreeSpaceInMB());
    const long after = DfFreeMegabytes(path);
    if (std::labs(after - before) > kStill && attempt < kAttempts) continue;
    EXPECT_NEAR(ours, static_cast<double>(before), 64.0);
    return;
  }
}

TEST(SystemDisk, FreeSpaceOfTheTemporaryFolderMatchesDf) {
  ExpectFreeSpaceMatchesDf(std::filesystem::temp_directory_path().string());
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

// An environment variable set (or, for null, unset) for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name), had_(getenv(name) != nullptr) {
    if (had_) saved_ = getenv(name);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_.c_str(), saved_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  const std::string name_;
  const bool had_;
  std::string saved_;
};

// The volume is that of the folder the suite writes its temporary files to: without TMPDIR that
// is /tmp, whatever TMP and TEMP name.
TEST(SystemDisk, OtherTemporaryVariablesDoNotMoveTheVolume) {
  const ScopedVariable tmpdir("TMPDIR", nullptr), tmp("TMP", "/nonexistent-kelvo-folder"),
      temp("TEMP", "/nonexistent-kelvo-folder");
  ExpectFreeSpaceMatchesDf("/tmp");
}

}  // namespace
