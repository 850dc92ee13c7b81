// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/win/clock.h"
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
