// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/file_handles.h"
#include "platform/win/files.h"
#include "platform/win/format.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class FileOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("file_ops");
    kelvo::test::WriteFileBytes(folder_ / "file.txt", "12345");
    kelvo::test::WriteFileBytes(folder_ / "locked.txt", "x");
    chmod((folder_ / "locked.txt").c_str(), 0444);
    fs::create_directory(folder_ / "dir");
  }

  std::wstring Path(const std::string& name) const { return (folder_ / name).wstring(); }

  struct Failure {
    const char* name;
    DWORD error;
  };

  // Each call on the named path fails with its error.
  template <typename Call>
  void ExpectFailures(Call call, std::initializer_list<Failure> failures) const {
    for (const Failure& f : failures) {
      SetLastError(0);
      EXPECT_FALSE(call(Path(f.name).c_str())) << f.name;
      EXPECT_EQ(GetLastError(), f.error) << f.name;
    }
  }

  fs::path folder_;
};

}  // namespace

TEST_F(FileOpsTest, CreatesFolderOnceAndNeedsItsParent) {
  EXPECT_TRUE(CreateDirectoryW(Path("new").c_str(), nullptr));
  EXPECT_TRUE(fs::is_directory(folder_ / "new"));

  ExpectFailures([](const wchar_t* path) { return CreateDirectoryW(path, nullptr); },
                 {
                     {"new", ERROR_ALREADY_EXISTS},
                     {"file.txt", ERROR_ALREADY_EXISTS},
                     {"missing/child", ERROR_PATH_NOT_FOUND},
                     {"file.txt/child", ERROR_PATH_NOT_FOUND},
                 });
  EXPECT_FALSE(CreateDirectoryW(L"", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileOpsTest, DeletesFilesButRefusesFoldersAndReadOnlyFiles) {
  EXPECT_TRUE(DeleteFileW(Path("file.txt").c_str()));
  EXPECT_FALSE(fs::exists(folder_ / "file.txt"));

  ExpectFailures(DeleteFileW, {
                                  {"file.txt", ERROR_FILE_NOT_FOUND},
                                  {"missing/file.txt", ERROR_PATH_NOT_FOUND},
                                  {"dir", ERROR_ACCESS_DENIED},
                                  {"locked.txt", ERROR_ACCESS_DENIED},
                              });
  EXPECT_TRUE(fs::exists(folder_ / "locked.txt"));
  EXPECT_TRUE(fs::exists(folder_ / "dir"));
}

TEST_F(FileOpsTest, DeletesSymbolicLinkNotItsTarget) {
  fs::create_symlink(folder_ / "file.txt", folder_ / "link");
  fs::create_symlink(folder_ / "gone", folder_ / "dangling");
  EXPECT_TRUE(DeleteFileW(Path("link").c_str()));
  EXPECT_TRUE(DeleteFileW(Path("dangling").c_str()));
  EXPECT_FALSE(fs::is_symlink(folder_ / "link"));
  EXPECT_FALSE(fs::is_symlink(folder_ / "dangling"));
  EXPECT_TRUE(fs::exists(folder_ / "file.txt"));
}

TEST_F(FileOpsTest, RemovesOnlyEmptyFoldersAndFolderLinksThemselves) {
  fs::create_directory(folder_ / "full");
  kelvo::test::WriteFileBytes(folder_ / "full" / "kept.txt", "x");
  fs::create_directory_symlink(folder_ / "full", folder_ / "link");
  EXPECT_TRUE(RemoveDirectoryW(Path("dir").c_str()));
  EXPECT_FALSE(fs::exists(folder_ / "dir"));
  EXPECT_TRUE(RemoveDirectoryW(Path("link").c_str()));
  EXPECT_FALSE(fs::is_symlink(folder_ / "link"));
  ExpectFailures(RemoveDirectoryW, {
                                       {"full", ERROR_DIR_NOT_EMPTY},
                                       {"file.txt", ERROR_DIRECTORY},
                                       {"dir", ERROR_FILE_NOT_FOUND},
                                   });
  EXPECT_TRUE(fs::exists(folder_ / "full" / "kept.txt"));
}

TEST_F(FileOpsTest, ExtendedAttributesGiveTimesAndSize) {
  const timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
  ASSERT_EQ(utimensat(AT_FDCWD, (folder_ / "file.txt").c_str(), times, 0), 0);

  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(Path("file.txt").c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(kp::FileTimeTicks(data.ftLastAccessTime), kp::FileTimeTicks(kp::FileTimeFromUnix(times[0])));
  EXPECT_EQ(kp::FileTimeTicks(data.ftLastWriteTime), kp::FileTimeTicks(kp::FileTimeFromUnix(times[1])));
  EXPECT_NE(kp::FileTimeTicks(data.ftCreationTime), 0u);
}

TEST_F(FileOpsTest, ExtendedAttributesOfFoldersAndRoot) {
  for (const std::wstring& path :
       {Path("dir"), Path("dir") + L"/", Path("dir/.."), std::wstring(L"/"), std::wstring(L"//")}) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    data.nFileSizeLow = 7;
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(data.nFileSizeLow, 0u);
    EXPECT_NE(kp::FileTimeTicks(data.ftLastWriteTime), 0u);
  }
}

TEST_F(FileOpsTest, ExtendedAttributesFailLikeTheWindowsCall) {
  kelvo::test::WriteFileBytes(folder_ / "star*.txt", "x");
  struct Case {
    std::wstring path;
    GET_FILEEX_INFO_LEVELS level;
    DWORD error;
  };
  const Case cases[] = {
      {Path("missing"), GetFileExInfoStandard, ERROR_FILE_NOT_FOUND},
      {Path("missing/x"), GetFileExInfoStandard, ERROR_PATH_NOT_FOUND},
      {Path("file.txt/"), GetFileExInfoStandard, ERROR_PATH_NOT_FOUND},
      {Path("star*.txt"), GetFileExInfoStandard, ERROR_INVALID_NAME},
      {Path("file.tx?"), GetFileExInfoStandard, ERROR_INVALID_NAME},
      {Path("file.txt"), GetFileExMaxInfoLevel, ERROR_INVALID_PARAMETER},
      {L"", GetFileExInfoStandard, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    SetLastError(0);
    EXPECT_FALSE(GetFileAttributesExW(c.path.c_str(), c.level, &data));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_FALSE(GetFileAttributesExW(Path("file.txt").c_str(), GetFileExInfoStandard, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileOpsTest, MoveNeverReplacesUnlessAsked) {
  kelvo::test::WriteFileBytes(folder_ / "other.txt", "other");
  ExpectFailures([this](const wchar_t* path) { return MoveFileW(Path("file.txt").c_str(), path); },
                 {{"other.txt", ERROR_ALREADY_EXISTS}, {"locked.txt", ERROR_ALREADY_EXISTS}, {"dir", ERROR_ALREADY_EXISTS}});
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "other.txt"), "other");

  EXPECT_TRUE(MoveFileW(Path("file.txt").c_str(), Path("moved.txt").c_str()));
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "moved.txt"), "12345");
  EXPECT_FALSE(fs::exists(folder_ / "file.txt"));

  EXPECT_TRUE(MoveFileExW(Path("moved.txt").c_str(), Path("other.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "other.txt"), "12345");
  ExpectFailures([this](const wchar_t* path) {
    return MoveFileExW(Path("other.txt").c_str(), path, MOVEFILE_REPLACE_EXISTING);
  }, {{"locked.txt", ERROR_ACCESS_DENIED}, {"dir", ERROR_ACCESS_DENIED}});
  ExpectFailures([this](const wchar_t* path) { return MoveFileW(path, Path("new.txt").c_str()); },
                 {{"missing.txt", ERROR_FILE_NOT_FOUND}, {"missing/x", ERROR_PATH_NOT_FOUND}});
}

TEST_F(FileOpsTest, MoveToAnotherFileSystemCopiesAndDeletes) {
  struct stat here {};
  struct stat shm {};
  if (stat(folder_.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system at /dev/shm";
  const fs::path other = fs::path("/dev/shm") / ("kelvo-file-ops-" + std::to_string(getpid()));
  const std::wstring target = other.wstring();
  EXPECT_TRUE(MoveFileW(Path("file.txt").c_str(), target.c_str()));
  EXPECT_FALSE(fs::exists(folder_ / "file.txt"));
  EXPECT_EQ(kelvo::test::ReadFileBytes(other), "12345");
  EXPECT_FALSE(MoveFileW(target.c_str(), Path("locked.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(fs::exists(other));
  fs::remove(other);
}

TEST_F(FileOpsTest, CopyKeepsPermissionsAndTimesAndLeavesNoTemporaryFile) {
  const timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (folder_ / "file.txt").c_str(), times, 0), 0);
  chmod((folder_ / "file.txt").c_str(), 0640);

  EXPECT_TRUE(CopyFileW(Path("file.txt").c_str(), Path("copy.txt").c_str(), TRUE));
  struct stat info {};
  ASSERT_EQ(stat((folder_ / "copy.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_mtim.tv_sec, times[1].tv_sec);
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "copy.txt"), "12345");

  kelvo::test::WriteFileBytes(folder_ / "other.txt", "other");
  EXPECT_TRUE(CopyFileW(Path("file.txt").c_str(), Path("other.txt").c_str(), FALSE));
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "other.txt"), "12345");

  ExpectFailures([this](const wchar_t* path) { return CopyFileW(Path("file.txt").c_str(), path, TRUE); },
                 {{"other.txt", ERROR_FILE_EXISTS}, {"dir", ERROR_FILE_EXISTS}});
  ExpectFailures([this](const wchar_t* path) { return CopyFileW(Path("file.txt").c_str(), path, FALSE); },
                 {{"locked.txt", ERROR_ACCESS_DENIED}, {"dir", ERROR_ACCESS_DENIED}});
  ExpectFailures([this](const wchar_t* path) { return CopyFileW(path, Path("new.txt").c_str(), FALSE); },
                 {{"missing.txt", ERROR_FILE_NOT_FOUND}, {"dir", ERROR_ACCESS_DENIED}});
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "locked.txt"), "x");

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names.size(), 5u) << "file.txt, locked.txt, dir, copy.txt, other.txt";
}

TEST_F(FileOpsTest, FileTimesTravelThroughHandles) {
  const FILETIME written = kp::FileTimeFromUnix({1300000000, 0});
  const FILETIME accessed = kp::FileTimeFromUnix({1100000000, 0});
  const HANDLE file = CreateFileW(Path("file.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(file, &written, &accessed, &written));
  const FILETIME keep = kp::MakeFileTime(0);
  EXPECT_TRUE(SetFileTime(file, nullptr, &keep, nullptr));
  FILETIME creation{};
  FILETIME access_time{};
  FILETIME last_write{};
  EXPECT_TRUE(GetFileTime(file, &creation, &access_time, &last_write));
  CloseHandle(file);
  EXPECT_EQ(kp::FileTimeTicks(last_write), kp::FileTimeTicks(written));
  EXPECT_EQ(kp::FileTimeTicks(access_time), kp::FileTimeTicks(accessed));
  EXPECT_NE(kp::FileTimeTicks(creation), 0u);

  const HANDLE reader = CreateFileW(Path("file.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, &written));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(reader);
  EXPECT_FALSE(GetFileTime(nullptr, &creation, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileOpsTest, TempPathIsTheTemporaryFolder) {
  const std::wstring expected = kp::Utf8ToWide(getenv("TMPDIR")) + L"/";
  wchar_t buffer[260];
  EXPECT_EQ(GetTempPathW(260, buffer), expected.size());
  EXPECT_EQ(std::wstring(buffer), expected);
  wchar_t small[2] = {L'?', 0};
  EXPECT_EQ(GetTempPathW(2, small), expected.size() + 1);
  EXPECT_EQ(small[0], L'?');
}

TEST_F(FileOpsTest, TempFileNamesAreCreatedExclusively) {
  wchar_t first[260];
  wchar_t second[260];
  const UINT number = GetTempFileNameW(Path("").c_str(), L"kimx", 0, first);
  ASSERT_NE(number, 0u);
  wchar_t expected[32];
  _snwprintf(expected, 32, L"kim%04X.tmp", number);
  EXPECT_EQ(fs::path(first), folder_ / expected);
  EXPECT_TRUE(fs::is_regular_file(first));
  EXPECT_EQ(fs::file_size(first), 0u);
  ASSERT_NE(GetTempFileNameW(Path("").c_str(), L"kim", 0, second), 0u);
  EXPECT_NE(std::wstring(first), std::wstring(second));

  EXPECT_EQ(GetTempFileNameW(Path("dir").c_str(), L"KDA", 0x1ABCD, first), 0xABCDu);
  EXPECT_EQ(fs::path(first), folder_ / "dir" / "KDAABCD.tmp");
  EXPECT_FALSE(fs::exists(first));

  SetLastError(0);
  EXPECT_EQ(GetTempFileNameW(Path("missing").c_str(), L"kim", 0, first), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileOpsTest, ReadOnlyAttributeComesAndGoes) {
  EXPECT_TRUE(SetFileAttributesW(Path("file.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(Path("file.txt").c_str()), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(SetFileAttributesW(Path("locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(Path("locked.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SetFileAttributesW(Path("dir").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(Path("dir").c_str()), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(SetFileAttributesW(Path("dir").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(Path("dir").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  ExpectFailures([](const wchar_t* path) { return SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL); },
                 {{"missing", ERROR_FILE_NOT_FOUND}});
}

// The attributes a wildcard search reports for `name`; 0 when it does not list it.
DWORD ListedAttributes(const std::wstring& pattern, const char* name) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  DWORD attributes = 0;
  do {
    if (found.cFileName == kp::Utf8ToWide(name)) attributes = found.dwFileAttributes;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return attributes;
}

// Makes the kernel answer ENOSYS to the call that reads an extended attribute relative to a
// folder, as a kernel older than that call does, for the rest of this process.
bool HideRelativeAttributeReads() {
  constexpr unsigned kGetXattrAt = 464;
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kGetXattrAt, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// The bits without a POSIX meaning live in an extended attribute: a marked folder still takes
// new files, and every way of reading attributes reports the marks.
TEST_F(FileOpsTest, MarksLiveInTheExtendedAttribute) {
  constexpr DWORD kMarks = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesW(Path("dir").c_str(), kMarks));
  ASSERT_TRUE(SetFileAttributesW(Path("file.txt").c_str(), kMarks));
  char text[8] = {};
  EXPECT_EQ(getxattr((folder_ / "dir").c_str(), "user.kelvo.attributes", text, sizeof text), 1);
  EXPECT_STREQ(text, "7");
  kelvo::test::WriteFileBytes(folder_ / "dir/new.txt", "still writable");
  EXPECT_TRUE(fs::exists(folder_ / "dir/new.txt"));

  for (const char* name : {"dir", "file.txt"}) {
    const DWORD expected = kMarks | (std::string(name) == "dir" ? FILE_ATTRIBUTE_DIRECTORY : 0);
    EXPECT_EQ(GetFileAttributesW(Path(name).c_str()), expected) << name;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(Path(name).c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, expected) << name;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(Path(name).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(found.dwFileAttributes, expected) << name;
    EXPECT_EQ(ListedAttributes(Path("*"), name), expected) << name;
  }

  // The file's read-only bit is its permission; clearing everything removes the attribute.
  EXPECT_EQ(fs::status(folder_ / "file.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  ASSERT_TRUE(SetFileAttributesW(Path("file.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(SetFileAttributesW(Path("dir").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(Path("file.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(getxattr((folder_ / "dir").c_str(), "user.kelvo.attributes", text, sizeof text), -1);
}

// On a kernel that cannot read an attribute relative to a folder, a listing reads the marks by
// the whole path and still reports them.
TEST_F(FileOpsTest, AListingReportsMarksWhereTheKernelCannotReadThemRelativeToTheFolder) {
  constexpr DWORD kMarks = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(SetFileAttributesW(Path("file.txt").c_str(), kMarks));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool hidden =
        HideRelativeAttributeReads() && syscall(464, -1, "", 0, "", nullptr, 0) == -1 && errno == ENOSYS;
    _exit(!hidden ? 2 : ListedAttributes(Path("*"), "file.txt") == kMarks ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the call could not be hidden; 1: the marks were not reported";
}
