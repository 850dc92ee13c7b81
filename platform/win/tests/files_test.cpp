// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/files.h"
#include "platform/win/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// A folder with files and folders of every kind the attributes tell apart.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("files");
    for (const char* name : {"a.jpg", "B.JPG", "readme", "c.tar.gz", ".hidden", "locked.txt", "Ärger.txt"})
      kelvo::test::WriteFileBytes(folder_ / name, "12345");
    std::filesystem::create_directory(folder_ / "dir");
    std::filesystem::create_directory(folder_ / ".config");
    chmod((folder_ / "locked.txt").c_str(), 0444);
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  // Every name a search finds, in the order it reports them; the error when it finds none.
  std::vector<std::string> FindAll(const std::string& pattern, DWORD* error = nullptr) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
      if (error) *error = GetLastError();
      return names;
    }
    do {
      names.emplace_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return names;
  }

  std::filesystem::path folder_;
};

TEST_F(FilesTest, AttributesFollowTypePermissionsAndLeadingDot) {
  struct Case {
    const char* name;
    DWORD attributes;
  };
  const Case cases[] = {
      {"a.jpg", FILE_ATTRIBUTE_NORMAL},
      {"dir", FILE_ATTRIBUTE_DIRECTORY},
      {"dir/", FILE_ATTRIBUTE_DIRECTORY},
      {".hidden", FILE_ATTRIBUTE_HIDDEN},
      {".config", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {"locked.txt", FILE_ATTRIBUTE_READONLY},
      {"dir/..", FILE_ATTRIBUTE_DIRECTORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetFileAttributesA(Path(c.name).c_str()), c.attributes);
    EXPECT_EQ(GetFileAttributesW(kp::Utf8ToWide(Path(c.name)).c_str()), c.attributes);
  }
}

TEST_F(FilesTest, MissingPathsTellAMissingNameFromAMissingFolder) {
  struct Case {
    const char* name;
    DWORD error;
  };
  const Case cases[] = {
      {"missing", ERROR_FILE_NOT_FOUND},
      {"dir/missing", ERROR_FILE_NOT_FOUND},
      {"no-folder/missing", ERROR_PATH_NOT_FOUND},
      {"a.jpg/missing", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(kp::Utf8ToWide(Path(c.name)).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesTest, FindsNamesByWindowsWildcards) {
  using Names = std::vector<std::string>;
  const Names everything = {".",        "..",  ".config",    ".hidden", "a.jpg",    "B.JPG",
                            "c.tar.gz", "dir", "locked.txt", "readme",  "Ärger.txt"};
  struct Case {
    const char* pattern;
    Names found;
  };
  const Case cases[] = {
      {"*", everything},
      {"*.*", everything},
      {"*.jpg", {"a.jpg", "B.JPG"}},
      {"?.JpG", {"a.jpg", "B.JPG"}},
      {"*.gz", {"c.tar.gz"}},
      {"c.*", {"c.tar.gz"}},
      {"readme.*", {"readme"}},
      {"*.", {".", "..", "dir", "readme"}},
      {"README??", {"readme"}},
      {"ä*", {"Ärger.txt"}},
      {"a.jpg", {"a.jpg"}},
      {".hidden", {".hidden"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(FindAll(Path(c.pattern)), c.found);
  }
}

TEST_F(FilesTest, FailedSearchesSayWhy) {
  struct Case {
    const char* pattern;
    DWORD error;
  };
  const Case cases[] = {
      {"*.tar", ERROR_FILE_NOT_FOUND},   {"read?", ERROR_FILE_NOT_FOUND},
      {"A.JPG", ERROR_FILE_NOT_FOUND},  // a name without wildcards is a path, and paths keep their case
      {"dir/", ERROR_FILE_NOT_FOUND},    {"no-folder/*", ERROR_PATH_NOT_FOUND},
      {"a.jpg/*", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    DWORD error = 0;
    EXPECT_TRUE(FindAll(Path(c.pattern), &error).empty());
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(FilesTest, RootFolderHasNoDotEntries) {
  const auto names = FindAll("/*");
  EXPECT_FALSE(names.empty());
  for (const auto& name : names) {
    EXPECT_NE(name, ".");
    EXPECT_NE(name, "..");
  }
}

TEST_F(FilesTest, FindDataDescribesTheEntry) {
  const std::string big = Path("big.bin");
  const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 0x100000005ll), 0);  // sparse: takes no room
  const timespec times[2] = {{981173106, 0}, {981173106, 700}};
  ASSERT_EQ(futimens(fd, times), 0);
  close(fd);

  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(kp::Utf8ToWide(big).c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::wstring(data.cFileName), L"big.bin");
  EXPECT_EQ(std::wstring(data.cAlternateFileName), L"");
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(data.nFileSizeHigh, 1u);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(kp::FileTimeTicks(data.ftLastWriteTime), kp::FileTimeTicks(kp::FileTimeFromUnix(times[1])));
  EXPECT_EQ(kp::FileTimeTicks(data.ftLastAccessTime), kp::FileTimeTicks(kp::FileTimeFromUnix(times[0])));
  EXPECT_NE(kp::FileTimeTicks(data.ftCreationTime), 0u);
  EXPECT_FALSE(FindNextFileW(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));

  search = FindFirstFileW(kp::Utf8ToWide(Path("ä*")).c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::wstring(data.cFileName), L"Ärger.txt");
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_TRUE(FindClose(search));
}

constexpr int kLargeFolderEntries = 700;

// A folder large enough that a search reads its statuses ahead: files of many sizes, folders,
// hidden and read-only entries, and a link.
std::filesystem::path MakeLargeFolder(const std::filesystem::path& large) {
  std::filesystem::create_directory(large);
  for (int i = 0; i < kLargeFolderEntries; ++i) {
    const std::string name = "entry" + std::to_string(i);
    if (i % 7 == 0) {
      std::filesystem::create_directory(large / name);
    } else {
      kelvo::test::WriteFileBytes(large / name, std::string(static_cast<size_t>(i), 'x'));
    }
    if (i % 11 == 0) EXPECT_TRUE(SetFileAttributesW(kp::Utf8ToWide((large / name).string()).c_str(), FILE_ATTRIBUTE_HIDDEN));
    if (i % 5 == 0) chmod((large / name).c_str(), i % 7 == 0 ? 0555 : 0444);
  }
  std::filesystem::create_symlink(large / "entry1", large / "link");
  return large;
}

// A large folder's statuses are read side by side while the caller takes the entries: every
// entry must still carry its own name's data, as a search of that one name gives it.
TEST_F(FilesTest, LargeFolderReportsEachEntrysOwnData) {
  const std::filesystem::path large = MakeLargeFolder(folder_ / "large");
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((large / "*").string().c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  int reported = 0;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    ++reported;
    WIN32_FIND_DATAA alone;
    HANDLE single = FindFirstFileA((large / name).string().c_str(), &alone);
    ASSERT_NE(single, INVALID_HANDLE_VALUE) << name;
    EXPECT_TRUE(FindClose(single));
    EXPECT_EQ(data.dwFileAttributes, alone.dwFileAttributes) << name;
    EXPECT_EQ(data.nFileSizeLow, alone.nFileSizeLow) << name;
    EXPECT_EQ(data.dwReserved0, alone.dwReserved0) << name;
    EXPECT_EQ(kp::FileTimeTicks(data.ftLastWriteTime), kp::FileTimeTicks(alone.ftLastWriteTime)) << name;
  } while (FindNextFileA(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(search));
  EXPECT_EQ(reported, kLargeFolderEntries + 1);
}

// A caller that closes a large folder's search while its statuses are still read ahead (a
// listing cut short) ends it at once; the readers stop before the listing goes.
TEST_F(FilesTest, LargeFolderSearchClosedWhileReadingAheadEnds) {
  const std::filesystem::path large = MakeLargeFolder(folder_ / "large");
  for (int round = 0; round < 20; ++round) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((large / "*").string().c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(FindNextFileA(search, &data)) << i;
    EXPECT_TRUE(FindClose(search));
  }
}

TEST_F(FilesTest, SearchLimitedToFoldersLeavesOutWhatTheListingShowsIsNoFolder) {
  namespace fs = std::filesystem;
  fs::create_directory_symlink(folder_ / "dir", folder_ / "to-dir");
  fs::create_symlink(folder_ / "a.jpg", folder_ / "to-file");
  fs::create_symlink(folder_ / "missing", folder_ / "dangling");
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
  // What a folder listing shows as a folder or as a link, in the search's order.
  std::vector<std::string> expected;
  for (const std::string& name : FindAll(Path("*"))) {
    const fs::file_status status = fs::symlink_status(folder_ / name);
    if (fs::is_directory(status) || fs::is_symlink(status)) expected.push_back(name);
  }
  ASSERT_EQ(expected.size(), 7u);  // ".", "..", "dir", ".config" and the three links
  for (const FINDEX_INFO_LEVELS level : {FindExInfoStandard, FindExInfoBasic}) {
    std::vector<std::string> found;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileExW(kp::Utf8ToWide(Path("*")).c_str(), level, &data, FindExSearchLimitToDirectories,
                                     nullptr, 0);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
      found.push_back(kp::WideToUtf8(data.cFileName));
      const DWORD folder = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      if (found.back() == "to-dir") EXPECT_EQ(folder, FILE_ATTRIBUTE_DIRECTORY);
      if (found.back() == "to-file") EXPECT_EQ(folder, 0u);
    } while (FindNextFileW(search, &data));
    EXPECT_TRUE(FindClose(search));
    EXPECT_EQ(found, expected);
  }
}

TEST_F(FilesTest, ExtendedSearchRefusesWhatItDoesNotKnow) {
  struct Case {
    FINDEX_INFO_LEVELS level;
    FINDEX_SEARCH_OPS operation;
    bool filter;
    DWORD flags;
  };
  const Case cases[] = {
      {FindExInfoMaxInfoLevel, FindExSearchNameMatch, false, 0},
      {FindExInfoStandard, FindExSearchLimitToDevices, false, 0},
      {FindExInfoStandard, FindExSearchNameMatch, true, 0},
      {FindExInfoStandard, FindExSearchNameMatch, false, 2},
  };
  const std::wstring pattern = kp::Utf8ToWide(Path("*"));
  WIN32_FIND_DATAW data;
  int filter = 0;
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindFirstFileExW(pattern.c_str(), c.level, &data, c.operation, c.filter ? &filter : nullptr, c.flags),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  size_t count = 0;
  do {
    ++count;
  } while (FindNextFileW(search, &data));
  EXPECT_TRUE(FindClose(search));
  EXPECT_EQ(count, FindAll(Path("*")).size()) << "matching by name alone finds what FindFirstFileW finds";
}

TEST_F(FilesTest, ClosedSearchIsAnInvalidHandle) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(Path("*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(FindClose(search));
  EXPECT_FALSE(FindClose(search));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindNextFileA(search, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST_F(FilesTest, DiskFreeSpaceComesFromTheFileSystem) {
  struct statvfs info {};
  ASSERT_EQ(statvfs(folder_.c_str(), &info), 0);
  ULARGE_INTEGER free_to_caller{}, total{}, total_free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(kp::Utf8ToWide(folder_.string()).c_str(), &free_to_caller, &total, &total_free));
  EXPECT_EQ(total.QuadPart, static_cast<uint64_t>(info.f_blocks) * info.f_frsize);
  EXPECT_LE(free_to_caller.QuadPart, total_free.QuadPart);
  EXPECT_LE(total_free.QuadPart, total.QuadPart);
  EXPECT_TRUE(GetDiskFreeSpaceExA(folder_.c_str(), nullptr, nullptr, nullptr));

  EXPECT_FALSE(GetDiskFreeSpaceExA(Path("no-folder").c_str(), &free_to_caller, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
