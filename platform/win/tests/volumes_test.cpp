// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/volumes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::wstring VolumeOf(const std::wstring& path) {
  wchar_t root[4096] = {};
  EXPECT_TRUE(GetVolumePathNameW(path.c_str(), root, 4096)) << path;
  return root;
}

}  // namespace

TEST(Volumes, MountPointsHaveTheTypeOfTheirFileSystem) {
  EXPECT_EQ(GetDriveTypeW(L"/proc"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeW(L"/proc/"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeW(L"/dev/shm"), DRIVE_RAMDISK);
  const UINT root = GetDriveTypeW(L"/");
  EXPECT_NE(root, DRIVE_NO_ROOT_DIR);
  EXPECT_NE(root, DRIVE_UNKNOWN);
  EXPECT_NE(GetDriveTypeW(nullptr), DRIVE_NO_ROOT_DIR);
}

TEST(Volumes, PathsThatAreNoMountPointHaveNoRoot) {
  const fs::path folder = kelvo::test::MakeTempDir("volumes");
  kelvo::test::WriteFileBytes(folder / "file", "x");
  for (const fs::path& path : {folder, folder / "file", folder / "missing", fs::path("/proc/self/status/")}) {
    EXPECT_EQ(GetDriveTypeW(path.wstring().c_str()), DRIVE_NO_ROOT_DIR) << path;
  }
  EXPECT_EQ(GetDriveTypeW(L""), DRIVE_NO_ROOT_DIR);
}

TEST(Volumes, VolumePathIsTheInnermostMountPointHoldingThePath) {
  EXPECT_EQ(VolumeOf(L"/proc/self/status"), L"/proc/");
  EXPECT_EQ(VolumeOf(L"/proc/no/such/file"), L"/proc/");
  EXPECT_EQ(VolumeOf(L"/proc"), L"/proc/");
  EXPECT_EQ(VolumeOf(L"/dev/shm/x/../y"), L"/dev/shm/");
  EXPECT_EQ(VolumeOf(L"/"), L"/");

  const fs::path file = kelvo::test::MakeTempDir("volumes") / "file";
  const std::wstring root = VolumeOf(file.wstring());
  EXPECT_EQ(fs::canonical(file.parent_path()).wstring().rfind(root.substr(0, root.size() - 1), 0), 0u) << root;
  EXPECT_NE(GetDriveTypeW(root.c_str()), DRIVE_NO_ROOT_DIR);
}

TEST(Volumes, VolumePathNeedsArgumentsAndRoom) {
  wchar_t small[7] = {};
  EXPECT_FALSE(GetVolumePathNameW(L"/proc/self", small, 6));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_TRUE(GetVolumePathNameW(L"/proc/self", small, 7));
  EXPECT_STREQ(small, L"/proc/");
  EXPECT_FALSE(GetVolumePathNameW(nullptr, small, 6));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(GetVolumePathNameW(L"", small, 6));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
