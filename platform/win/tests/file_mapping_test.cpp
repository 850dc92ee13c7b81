// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/file_mapping.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "platform/win/file_handles.h"
#include "platform/win/sync.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class FileMappingTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = kelvo::test::MakeTempDir("file_mapping"); }

  HANDLE Open(const std::string& name, DWORD access = GENERIC_READ) const {
    return CreateFileW((folder_ / name).wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  }
  HANDLE Map(const std::string& name, DWORD size = 0) const {
    HANDLE file = Open(name);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, size, nullptr);
    CloseHandle(file);
    return mapping;
  }
  void Put(const std::string& name, const std::string& bytes) const { kelvo::test::WriteFileBytes(folder_ / name, bytes); }

  fs::path folder_;
};

}  // namespace

TEST_F(FileMappingTest, ViewShowsTheFileAndOutlivesItsHandles) {
  const std::string content = "mapped content of a file";
  Put("file", content);
  HANDLE mapping = Map("file");
  ASSERT_NE(mapping, nullptr);
  const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(CloseHandle(mapping));
  EXPECT_EQ(std::string(view, content.size()), content);

  std::string copy(6, '\0');
  EXPECT_TRUE(kp::CopyFromView(copy.data(), view + 7, 6));
  EXPECT_EQ(copy, "conten");

  EXPECT_TRUE(UnmapViewOfFile(view));
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST_F(FileMappingTest, RefusesWhatAReadOnlyMappingCannotServe) {
  Put("file", std::string(70000, 'x'));
  Put("empty", "");
  HANDLE file = Open("file");
  HANDLE writer = Open("file", GENERIC_WRITE);
  struct Case {
    const char* what;
    HANDLE file;
    DWORD protect;
    DWORD size;
    const wchar_t* name;
    DWORD error;
  };
  HANDLE empty = Open("empty");
  const Case cases[] = {
      {"empty file", empty, PAGE_READONLY, 0, nullptr, ERROR_FILE_INVALID},
      {"size beyond the end", file, PAGE_READONLY, 70001, nullptr, ERROR_NOT_ENOUGH_MEMORY},
      {"handle without read access", writer, PAGE_READONLY, 0, nullptr, ERROR_ACCESS_DENIED},
      {"writable mapping", file, 0x04, 0, nullptr, ERROR_NOT_SUPPORTED},
      {"named mapping", file, PAGE_READONLY, 0, L"name", ERROR_NOT_SUPPORTED},
      {"no file", nullptr, PAGE_READONLY, 0, nullptr, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateFileMappingW(c.file, nullptr, c.protect, 0, c.size, c.name), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  CloseHandle(empty);
  CloseHandle(writer);
  CloseHandle(file);

  HANDLE mapping = Map("file");
  ASSERT_NE(mapping, nullptr);
  struct ViewCase {
    const char* what;
    DWORD access;
    DWORD offset;
    SIZE_T bytes;
    DWORD error;
  };
  const ViewCase views[] = {
      {"write access", 0x0002, 0, 0, ERROR_ACCESS_DENIED},
      {"unaligned offset", FILE_MAP_READ, 4096, 0, ERROR_MAPPED_ALIGNMENT},
      {"range beyond the mapping", FILE_MAP_READ, 0, 70001, ERROR_ACCESS_DENIED},
      {"offset beyond the mapping", FILE_MAP_READ, 131072, 0, ERROR_ACCESS_DENIED},
  };
  for (const ViewCase& v : views) {
    EXPECT_EQ(MapViewOfFile(mapping, v.access, 0, v.offset, v.bytes), nullptr) << v.what;
    EXPECT_EQ(GetLastError(), v.error) << v.what;
  }
  const auto* tail = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 0));
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(tail[70000 - 65536 - 1], 'x');
  UnmapViewOfFile(tail);
  CloseHandle(mapping);
}

TEST_F(FileMappingTest, CopyFromAViewOfACutFileFailsInsteadOfCrashing) {
  Put("file", std::string(3 * 65536, 'y'));
  HANDLE mapping = Map("file");
  ASSERT_NE(mapping, nullptr);
  const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  fs::resize_file(folder_ / "file", 100);

  char byte = 0;
  EXPECT_TRUE(kp::CopyFromView(&byte, view + 99, 1));
  EXPECT_EQ(byte, 'y');
  std::string lost(16, '\0');
  EXPECT_FALSE(kp::CopyFromView(lost.data(), view + 2 * 65536, lost.size()));
  // The guard is per copy: later copies work as before, and a second fault is caught
  // too (it would end the process if the first had left SIGBUS blocked).
  EXPECT_TRUE(kp::CopyFromView(&byte, view, 1));
  EXPECT_FALSE(kp::CopyFromView(lost.data(), view + 65536, lost.size()));
  sigset_t blocked;
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_FALSE(sigismember(&blocked, SIGBUS));
  UnmapViewOfFile(view);
  CloseHandle(mapping);
}
