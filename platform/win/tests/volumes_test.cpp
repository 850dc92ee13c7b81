// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/volumes.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Checks how paths map to mount points and how mount points map to Windows drive types, partly
// against the running system's /proc, /dev/shm and root, and partly against a mount table given as
// text. One test forks a child that mounts and unmounts in a namespace of its own and reports
// through its exit status what it saw. A folder that is no mount point answers DRIVE_NO_ROOT_DIR,
// which is how the tests tell the two apart. The volume paths expected here end in a slash.
std::wstring VolumeOf(const std::wstring& path) {
  wchar_t root[4096] = {};
  EXPECT_TRUE(GetVolumePathNameW(path.c_str(), root, 4096)) << path;
  return root;
}

// What a child in a mount namespace of its own saw of a folder's volume type while it mounted
// a memory file system there and took it away again.
enum MountSeen { kSeenAsItHappened, kNoNamespace, kMountedBefore, kMountNotSeen, kUnmountNotSeen };

// Meant for a forked child, since unshare changes the calling process for good. A refused mount or
// umount also gives kNoNamespace, so lacking rights leads to a skip and not to a failure.
MountSeen MountAndUnmountIn(const fs::path& point) {
  // A new namespace can inherit shared propagation, so every mount is made private first.
  // Otherwise the test's mount could spread to the parent's namespace.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return kNoNamespace;
  }
  const std::wstring root = point.wstring();
  // Must come before the mount: it shows that the folder starts out as no mount point, so the
  // later answers can be put down to the mount and unmount.
  if (GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR) return kMountedBefore;
  if (mount("kelvo-test", point.c_str(), "tmpfs", 0, "size=64k") != 0) return kNoNamespace;
  if (GetDriveTypeW(root.c_str()) != DRIVE_RAMDISK) return kMountNotSeen;
  if (umount(point.c_str()) != 0) return kNoNamespace;
  return GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR ? kSeenAsItHappened : kUnmountNotSeen;
}

}  // namespace

TEST(Volumes, MountsAndUnmountsAreSeenAsTheyHappen) {
  const fs::path point = kelvo::test::MakeTempDir("volumes-mount");
  EXPECT_EQ(GetDriveTypeW(point.wstring().c_str()), DRIVE_NO_ROOT_DIR);  // this process reads the table first
  const pid_t child = fork();
  // _exit leaves without running the exit handlers or flushing the stdio buffers that the child
  // copied from the test process.
  if (child == 0) _exit(MountAndUnmountIn(point));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "this process may not make a mount namespace and mount in it";
  // These three checks only add a message for each way to fail; the last comparison decides.
  EXPECT_NE(WEXITSTATUS(status), kMountedBefore) << "the folder was a mount point before the mount";
  EXPECT_NE(WEXITSTATUS(status), kMountNotSeen) << "a mount made after the table was read was not seen";
  EXPECT_NE(WEXITSTATUS(status), kUnmountNotSeen) << "an unmount was not seen";
  EXPECT_EQ(WEXITSTATUS(status), kSeenAsItHappened);
}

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
  // The last path is a file inside a mount, written with a trailing slash; the slash alone does
  // not make it a root.
  for (const fs::path& path : {folder, folder / "file", folder / "missing", fs::path("/proc/self/status/")}) {
    EXPECT_EQ(GetDriveTypeW(path.wstring().c_str()), DRIVE_NO_ROOT_DIR) << path;
  }
  EXPECT_EQ(GetDriveTypeW(L""), DRIVE_NO_ROOT_DIR);
}

TEST(Volumes, VolumePathIsTheInnermostMountPointHoldingThePath) {
  EXPECT_EQ(VolumeOf(L"/proc/self/status"), L"/proc/");
  // The path need not exist: the answer is the deepest mount point above it.
  EXPECT_EQ(VolumeOf(L"/proc/no/such/file"), L"/proc/");
  EXPECT_EQ(VolumeOf(L"/proc"), L"/proc/");
  EXPECT_EQ(VolumeOf(L"/dev/shm/x/../y"), L"/dev/shm/");
  EXPECT_EQ(VolumeOf(L"/"), L"/");

  const fs::path file = kelvo::test::MakeTempDir("volumes") / "file";
  const std::wstring root = VolumeOf(file.wstring());
  // rfind from position 0 tests for a prefix. The root's trailing slash is dropped first, so "/"
  // becomes an empty prefix that fits any path. The parent is resolved because the file itself is
  // never created.
  EXPECT_EQ(fs::canonical(file.parent_path()).wstring().rfind(root.substr(0, root.size() - 1), 0), 0u) << root;
  EXPECT_NE(GetDriveTypeW(root.c_str()), DRIVE_NO_ROOT_DIR);
}

TEST(Volumes, VolumePathNeedsArgumentsAndRoom) {
  // "/proc/" takes 6 characters and a terminator, so room for 6 fails and room for 7 is just
  // enough.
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

TEST(Volumes, ParsesMountTablesInMountOrder) {
  // Six lines yield five volumes, as the malformed one is dropped. \040 is the octal escape for a
  // space, giving "my disc". The optional shared:5 field shifts what follows, so the file system
  // type has to be found after the lone dash.
  const std::string table =
      "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
      "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
      "not a mount line\n"
      "40 28 11:0 / /media/my\\040disc ro,relatime shared:5 - iso9660 /dev/sr0 ro\n"
      "41 28 0:50 / /run/user/1000 rw - tmpfs tmpfs rw\n"
      "42 28 0:51 / /mnt/share rw - nfs4 server:/export rw\n";
  const auto volumes = kp::ParseMountInfo(table);
  ASSERT_EQ(volumes.size(), 5u);
  struct Expected {
    const wchar_t* root;
    UINT type;
    const char* source;
    bool block_device;
  };
  // The type of "/" is taken from the parsed result itself, so that row checks only the path,
  // source and block device flag.
  const Expected expected[] = {
      {L"/proc/", DRIVE_FIXED, "proc", false},
      {L"/", volumes[1].drive_type, "/dev/vda", true},
      {L"/media/my disc/", DRIVE_CDROM, "/dev/sr0", true},
      {L"/run/user/1000/", DRIVE_RAMDISK, "tmpfs", false},
      {L"/mnt/share/", DRIVE_REMOTE, "server:/export", false},
  };
  for (size_t i = 0; i < volumes.size(); ++i) {
    EXPECT_EQ(volumes[i].root, expected[i].root) << i;
    EXPECT_EQ(volumes[i].drive_type, expected[i].type) << i;
    EXPECT_EQ(volumes[i].source, expected[i].source) << i;
    EXPECT_EQ(volumes[i].block_device, expected[i].block_device) << i;
  }
  EXPECT_TRUE(kp::ParseMountInfo("").empty());
}
