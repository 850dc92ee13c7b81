// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/stdio_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Opens files through _wfopen, _wfsopen and _fsopen and checks the resulting bytes, errno and the
// effect of share flags. The fixture gives each test its own temporary folder, and its helpers
// write and read files there without going through the functions under test. Streams must be
// closed before content is compared or a share is expected to be free.
class StdioFilesTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = kelvo::test::MakeTempDir("stdio_files"); }

  std::wstring Path(const std::string& name) const { return (folder_ / name).wstring(); }
  std::string Content(const std::string& name) const { return kelvo::test::ReadFileBytes(folder_ / name); }
  void Put(const std::string& name, const std::string& bytes) const { kelvo::test::WriteFileBytes(folder_ / name, bytes); }

  fs::path folder_;
};

// Reads from the current position, so the caller seeks first.
std::string ReadRest(FILE* file) {
  std::string bytes;
  // c is an int so that a 0xFF byte is not mistaken for EOF.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
  return bytes;
}

}  // namespace

TEST_F(StdioFilesTest, ModesOpenCreateTruncateAndAppendAsTheRunTimeLibraryDoes) {
  struct Case {
    const wchar_t* mode;
    const char* write;   // written after the open, or null
    const char* read;    // read from the start after the write, or null
    const char* content; // the file afterwards
  };
  // "r+b" overwrites in place, turning 12345 into ab345, while the "w" modes empty the file first
  // and the "a" modes write at its end.
  const Case cases[] = {
      {L"rb", nullptr, "12345", "12345"},
      {L"rt", nullptr, "12345", "12345"},
      {L"r+b", "ab", "ab345", "ab345"},
      {L"wb", "xy", nullptr, "xy"},
      {L"w+", "xy", "xy", "xy"},
      {L"ab", "67", nullptr, "1234567"},
      {L"a+b", "67", "1234567", "1234567"},
      {L"rb, ccs=UTF-8", nullptr, "12345", "12345"},
  };
  for (const Case& c : cases) {
    // Restores the five bytes, as the previous case may have changed them.
    Put("file", "12345");
    FILE* file = _wfopen(Path("file").c_str(), c.mode);
    ASSERT_NE(file, nullptr) << c.mode;
    if (c.write) std::fputs(c.write, file);
    if (c.read) {
      // C requires a reposition between writing and reading on an update stream.
      std::fseek(file, 0, SEEK_SET);
      EXPECT_EQ(ReadRest(file), c.read) << c.mode;
    }
    // Closing flushes the written text, which Content then reads from the file.
    std::fclose(file);
    EXPECT_EQ(Content("file"), c.content) << c.mode;
  }
}

TEST_F(StdioFilesTest, BadArgumentsAndMissingFilesSetErrno) {
  Put("file", "x");
  struct Case {
    const char* name;
    const wchar_t* mode;
    int shflag;
    int error;
  };
  // 0x50 is not a share flag, and "x" demands that the file not exist yet.
  const Case cases[] = {
      {"missing", L"rb", _SH_DENYNO, ENOENT},
      {"file", L"q", _SH_DENYNO, EINVAL},
      {"file", L"rz", _SH_DENYNO, EINVAL},
      {"file", L"", _SH_DENYNO, EINVAL},
      {"file", L"rb", 0x50, EINVAL},
      {"file", L"wxb", _SH_DENYNO, EEXIST},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(_wfsopen(Path(c.name).c_str(), c.mode, c.shflag), nullptr) << c.mode;
    EXPECT_EQ(errno, c.error) << c.mode;
  }
  errno = 0;
  EXPECT_EQ(_wfopen(nullptr, L"rb"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_fsopen(nullptr, "rb", _SH_DENYNO), nullptr);
  // None of the refused opens, "wxb" included, may have emptied the file.
  EXPECT_EQ(Content("file"), "x");
}

TEST_F(StdioFilesTest, ShareFlagsKeepWritersAndReadersApart) {
  Put("file", "content");
  FILE* reader = _wfsopen(Path("file").c_str(), L"rb", _SH_DENYWR);
  ASSERT_NE(reader, nullptr);
  FILE* second_reader = _fsopen((folder_ / "file").c_str(), "rb", _SH_DENYWR);
  EXPECT_NE(second_reader, nullptr);
  std::fclose(second_reader);

  errno = 0;
  // Refused because the open reader denies writing.
  EXPECT_EQ(_wfsopen(Path("file").c_str(), L"wb", _SH_DENYRW), nullptr);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Content("file"), "content");  // the refused "wb" did not truncate
  // Ends the reader's share; without this the exclusive open below would fail.
  std::fclose(reader);

  FILE* writer = _wfsopen(Path("file").c_str(), L"wb", _SH_DENYRW);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(_wfsopen(Path("file").c_str(), L"rb", _SH_DENYWR), nullptr);
  FILE* plain = _wfopen(Path("file").c_str(), L"rb");  // takes no part in the sharing
  EXPECT_NE(plain, nullptr);
  std::fclose(plain);
  std::fclose(writer);
  // The same open that was refused while the writer held the file now succeeds.
  reader = _wfsopen(Path("file").c_str(), L"rb", _SH_DENYWR);
  EXPECT_NE(reader, nullptr);
  std::fclose(reader);
}
