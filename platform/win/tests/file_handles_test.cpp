// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/file_handles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/sync.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Exercises opening, sharing, reading, writing, seeking and resizing files through Windows-style
// handles on real files in a temporary folder. The fixture prepares and inspects files by separate
// helpers, so the expected content does not depend on the handle calls being tested. Opens go
// through one shortcut that fixes the arguments the tests don't vary. Refused calls are checked by
// their result and then by the last error, which has to be read before another call can replace
// it.
class FileHandlesTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = kelvo::test::MakeTempDir("file_handles"); }

  std::wstring Path(const std::string& name) const { return (folder_ / name).wstring(); }
  std::string Content(const std::string& name) const { return kelvo::test::ReadFileBytes(folder_ / name); }
  void Put(const std::string& name, const std::string& bytes) const { kelvo::test::WriteFileBytes(folder_ / name, bytes); }

  // The caller owns the returned handle and has to close it; one left open keeps its share mode in
  // force for later opens of the same file.
  HANDLE Open(const std::string& name, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) const {
    return CreateFileW(Path(name).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  fs::path folder_;
};

// Reads once from the current position and cuts the string to the count reported, so a short read
// at the end of the file shows up as a shorter string.
std::string ReadAll(HANDLE file, DWORD count) {
  std::string bytes(count, '\0');
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, bytes.data(), count, &read, nullptr));
  bytes.resize(read);
  return bytes;
}

// A distance of 0 with FILE_CURRENT reports the position without moving it. `position` is written
// even when the move fails, so it means something only after a true result.
bool Seek(HANDLE file, LONGLONG distance, DWORD method, LONGLONG* position = nullptr) {
  LARGE_INTEGER move{};
  move.QuadPart = distance;
  LARGE_INTEGER now{};
  const BOOL ok = SetFilePointerEx(file, move, &now, method);
  if (position) *position = now.QuadPart;
  return ok;
}

}  // namespace

// Each row gets a file name of its own, so no row sees what an earlier one left behind.
TEST_F(FileHandlesTest, DispositionsCreateOpenAndTruncateAsOnWindows) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;           // last error after the call
    const char* content;   // of the file afterwards; null when it must not exist
  };
  const Case cases[] = {
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
  };
  int index = 0;
  for (const Case& c : cases) {
    const std::string name = "file" + std::to_string(index++);
    if (c.exists) Put(name, "old");
    // A value none of the rows expects shows that a successful open also sets the last error: to
    // ERROR_SUCCESS, or to ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS met an existing
    // file.
    SetLastError(12345);
    HANDLE file = Open(name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " " << c.exists;
    EXPECT_EQ(GetLastError(), c.error) << c.disposition << " " << c.exists;
    if (file != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(file));
    }
    // Covers refused opens too: CREATE_NEW must leave the old file in place, and a failed
    // OPEN_EXISTING must not create one.
    EXPECT_EQ(fs::exists(folder_ / name), c.content != nullptr) << c.disposition << " " << c.exists;
    if (c.content) {
      EXPECT_EQ(Content(name), c.content) << c.disposition << " " << c.exists;
    }
  }
}

TEST_F(FileHandlesTest, RefusesBadNamesFoldersAndArguments) {
  fs::create_directory(folder_ / "dir");
  struct Case {
    const wchar_t* path;
    DWORD disposition;
    DWORD error;
  };
  // Named strings keep the c_str() pointers in the table valid until the loop ends.
  const std::wstring missing_folder = Path("missing/file");
  const std::wstring folder = Path("dir");
  // OPEN_ALWAYS creates a file but not its parent folder. Dispositions 0 and 6 lie just outside
  // the valid 1 to 5; they name a folder yet expect ERROR_INVALID_PARAMETER, so the disposition
  // has to be checked before the path is found to be a folder.
  const Case cases[] = {
      {missing_folder.c_str(), OPEN_ALWAYS, ERROR_PATH_NOT_FOUND},
      {folder.c_str(), OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {nullptr, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
      {L"", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {folder.c_str(), 0, ERROR_INVALID_PARAMETER},
      {folder.c_str(), 6, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CreateFileW(c.path, GENERIC_READ, 0, nullptr, c.disposition, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << (c.path ? c.path : L"(null)") << " " << c.disposition;
  }
  // Truncating needs write access.
  Put("file", "x");
  EXPECT_EQ(Open("file", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileHandlesTest, ReadsWritesMovesAndSizesTheFile) {
  HANDLE file = Open("data", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);

  LONGLONG position = -1;
  ASSERT_TRUE(Seek(file, 6, FILE_BEGIN, &position));
  EXPECT_EQ(position, 6);
  // Five bytes remain after position 6, so asking for 100 succeeds with a short count.
  EXPECT_EQ(ReadAll(file, 100), "world");
  EXPECT_EQ(ReadAll(file, 10), "");  // at the end: success with nothing read

  ASSERT_TRUE(Seek(file, -5, FILE_END, &position));
  EXPECT_EQ(position, 6);
  // From position 6, moving back 7 would give -1. The move is refused and, as the next query
  // shows, the position stays at 6.
  EXPECT_FALSE(Seek(file, -7, FILE_CURRENT));
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  ASSERT_TRUE(Seek(file, 0, FILE_CURRENT, &position));
  EXPECT_EQ(position, 6);
  // The move methods are 0, 1 and 2, so 3 is the first invalid one.
  EXPECT_FALSE(Seek(file, 0, 3));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 11);
  ASSERT_TRUE(Seek(file, 5, FILE_BEGIN));
  // The file is cut at the current position, so the seek to 5 is what turns "hello world" into
  // "hello".
  ASSERT_TRUE(SetEndOfFile(file));
  // Starting from 99 shows that GetFileSize really writes the high half, even when it is zero.
  DWORD high = 99;
  EXPECT_EQ(GetFileSize(file, &high), 5u);
  EXPECT_EQ(high, 0u);

  // A move past the end is allowed; writing there fills the gap with zeros.
  ASSERT_TRUE(Seek(file, 7, FILE_BEGIN));
  ASSERT_TRUE(WriteFile(file, "!", 1, &written, nullptr));
  EXPECT_TRUE(CloseHandle(file));
  // The explicit length of 8 is needed because the text holds two zero bytes, at offsets 5 and 6,
  // where a plain C string would end.
  EXPECT_EQ(Content("data"), std::string("hello\0\0!", 8));

  EXPECT_FALSE(ReadFile(file, &written, 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileHandlesTest, CallsNeedTheAccessTheHandleWasOpenedWith) {
  Put("data", "abc");
  // Both handles share reading and writing, so they can be open together and a refusal below comes
  // from the handle's access, not from sharing.
  HANDLE reader = Open("data", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  HANDLE writer = Open("data", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  char byte = 0;
  // Starts nonzero so that the check for 0 proves the refused read reset the count.
  DWORD moved = 7;
  EXPECT_FALSE(ReadFile(writer, &byte, 1, &moved, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(moved, 0u);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &moved, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetEndOfFile(reader));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(reader);
  CloseHandle(writer);
  EXPECT_EQ(Content("data"), "abc");
}

TEST_F(FileHandlesTest, ShareModesRefuseConflictingOpens) {
  struct Request {
    DWORD access;
    DWORD share;
  };
  constexpr DWORD kRead = GENERIC_READ;
  constexpr DWORD kWrite = GENERIC_WRITE;
  constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE;
  struct Case {
    Request first;
    Request second;
    bool second_opens;
  };
  // In these rows the second open succeeds when both sides only read, or when at least one side
  // shares both reading and writing. The remaining rows have a writer and no such side, and are
  // refused.
  const Case cases[] = {
      {{kRead, FILE_SHARE_READ}, {kRead, FILE_SHARE_READ}, true},
      {{kRead, FILE_SHARE_READ}, {kWrite, FILE_SHARE_READ}, false},
      {{kRead, FILE_SHARE_READ}, {kRead | kWrite, kAll}, true},
      {{kWrite, 0}, {kRead, FILE_SHARE_READ}, false},
      {{kWrite, 0}, {kWrite, 0}, false},
      {{kWrite, FILE_SHARE_READ}, {kRead, kAll}, true},
      {{kWrite, kAll}, {kWrite, kAll}, true},
      {{kRead, kAll}, {kWrite, 0}, true},
  };
  Put("shared", "content");
  for (const Case& c : cases) {
    HANDLE first = Open("shared", c.first.access, c.first.share);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    HANDLE second = Open("shared", c.second.access, c.second.share);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.second_opens) << c.first.access << "/" << c.first.share << " then "
                                                              << c.second.access << "/" << c.second.share;
    if (second == INVALID_HANDLE_VALUE) {
      // Read before the first handle is closed, since that call could change the last error.
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    } else {
      CloseHandle(second);
    }
    CloseHandle(first);
    // Once the first open is closed, nothing holds the file.
    second = Open("shared", c.second.access, c.second.share);
    // Repeating the same request shows that the refusal came from the first handle alone and that
    // closing it releases its hold.
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    CloseHandle(second);
  }
}

TEST_F(FileHandlesTest, RefusedTruncatingOpenKeepsTheContent) {
  Put("kept", "still here");
  HANDLE reader = Open("kept", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // CREATE_ALWAYS would empty the file, so the sharing check has to come before the truncation. If
  // the file were cut as part of opening it, the caller would get the right error but the reader
  // below would find nothing.
  EXPECT_EQ(Open("kept", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ReadAll(reader, 100), "still here");
  CloseHandle(reader);
}
