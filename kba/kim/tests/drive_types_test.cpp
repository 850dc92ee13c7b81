// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim/drive_types.h"
#include "kba/kim/tests/stream_test_support.h"

namespace fs = std::filesystem;

// Looks up the drive type of paths and checks both the answer and the questions asked on the way
// to it. FakeVolumes stands in for the system's volumes and records each probe, so a test can
// compare the exact order. Here the lookup starts at the path itself with a slash added, then goes
// through root/a/ to the root, whose type it returns.
TEST(DriveTypes, PathDriveTypeAsksFoldersOutwardsUntilAVolumeRoot) {
  stream_test::FakeVolumes volumes;
  const fs::path folder = kelvo::test::MakeTempDir("drives");
  const std::wstring root = volumes.Add(folder / "net", DRIVE_REMOTE);
  const std::wstring path = root + L"a/b.jpg";
  EXPECT_EQ(KimGetPathDriveType(path.c_str()), DRIVE_REMOTE);
  EXPECT_EQ(volumes.probes(), (std::vector<std::wstring>{path + L"/", root + L"a/", root}));
}

// A trailing slash is not doubled, and an empty path becomes "/", so it answers like the root. A
// relative path runs out of parents after "rel/" and gives DRIVE_NO_ROOT_DIR.
TEST(DriveTypes, PathDriveTypeEndsAtTheLastFolderItCanAsk) {
  struct Case {
    const wchar_t* path;
    UINT type;
    std::vector<std::wstring> probes;
  };
  const Case cases[] = {
      {L"/x/", DRIVE_FIXED, {L"/x/", L"/"}},
      {L"/", DRIVE_FIXED, {L"/"}},
      {L"rel/file", DRIVE_NO_ROOT_DIR, {L"rel/file/", L"rel/"}},
      {L"", DRIVE_FIXED, {L"/"}},
  };
  for (const Case& c : cases) {
    stream_test::FakeVolumes volumes;
    EXPECT_EQ(KimGetPathDriveType(c.path), c.type) << c.path;
    EXPECT_EQ(volumes.probes(), c.probes) << c.path;
  }
  EXPECT_EQ(KimGetPathDriveType(nullptr), DRIVE_UNKNOWN);
}

TEST(DriveTypes, EachVolumeAndEachFolderIsAskedOnce) {
  stream_test::FakeVolumes volumes;
  const fs::path folder = kelvo::test::MakeTempDir("drives");
  const std::wstring usb = volumes.Add(folder / "usb", DRIVE_REMOVABLE);
  const std::wstring cd = volumes.Add(folder / "cd", DRIVE_CDROM);
  // The two folders alternate, so a cache that kept just the latest folder would look up the
  // volume six times instead of twice.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(KimCachedDriveType((usb + L"photo" + std::to_wstring(i)).c_str()), DRIVE_REMOVABLE);
    EXPECT_EQ(KimCachedDriveType((cd + L"dir/photo").c_str()), DRIVE_CDROM);
  }
  EXPECT_EQ(volumes.Questions(usb), 1);
  EXPECT_EQ(volumes.Questions(cd), 1);
  EXPECT_EQ(volumes.VolumePathQuestions(), 2) << "one lookup of the volume for each folder";
}

TEST(DriveTypes, RealVolumesAnswerTheirTypes) {
  EXPECT_EQ(KimGetPathDriveType(L"/proc/self/status"), DRIVE_FIXED);
  EXPECT_EQ(KimGetPathDriveType(L"/dev/shm/some/file"), DRIVE_RAMDISK);
  EXPECT_EQ(KimCachedDriveType(L"/dev/shm/photo.jpg"), DRIVE_RAMDISK);
  // The type of the temp folder depends on the machine, so the test asks only that a root is found
  // and that both functions agree.
  const fs::path file = kelvo::test::MakeTempDir("drives") / "photo.jpg";
  const UINT type = KimGetPathDriveType(file.wstring().c_str());
  EXPECT_NE(type, DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(KimCachedDriveType(file.wstring().c_str()), type);
}
