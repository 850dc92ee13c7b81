// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "kba/kim/tests/stream_test_support.h"

namespace fs = std::filesystem;

using stream_test::Pattern;
using stream_test::ReadStream;

namespace {

// Tests streams that read a file through a memory mapping and offer the same callbacks as ordinary
// file streams. The fixture writes a file of known pattern, and the tests compare what the stream
// returns with the same stretch of that pattern. Positions stay between 0 and the file size,
// whether they come from the start offset, a seek or a read. The view is for reading alone, and a
// stream that was opened must be closed to let writers in again.
class MappedStreamTest : public stream_test::StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    path_ = PatternFile("data", kSize);
  }

  static constexpr uint32_t kSize = 20000;
  std::wstring path_;
};

}  // namespace

TEST_F(MappedStreamTest, ReadsStopAtTheEndOfTheView) {
  tagSTREAMCB stream{};
  // An unusual error code is set first, to show that a successful open leaves it alone while
  // closing sets it to 0.
  KbaSetLastError(kKbaCancelled);
  ASSERT_EQ(KimOpenMappedStream(path_.c_str(), L"rb", 0, &stream, 0), 1);
  EXPECT_EQ(KbaGetLastError(), kKbaCancelled);  // left as it was
  EXPECT_EQ(stream.kind, kKimStreamMapped);
  EXPECT_EQ(std::wstring(stream.name), path_);
  EXPECT_EQ(ReadStream(stream, 10), Pattern(0, 10));
  stream.seek(&stream, kSize - 100, SEEK_SET);
  // Of the 200 bytes asked for, 100 remain, so the read is short and stops at the end.
  EXPECT_EQ(ReadStream(stream, 200), Pattern(kSize - 100, 100));
  EXPECT_EQ(stream.tell(&stream), kSize);
  EXPECT_EQ(ReadStream(stream, 1), "");
  stream.seek(&stream, 0, SEEK_SET);
  // Negative and zero counts return nothing and do not move the position.
  EXPECT_EQ(ReadStream(stream, -1), "");
  EXPECT_EQ(ReadStream(stream, 0), "");
  EXPECT_EQ(stream.tell(&stream), 0u);
  KimCloseFileStream(&stream, 0);
  EXPECT_EQ(KbaGetLastError(), 0);
  EXPECT_EQ(stream.kind, 0u);
  EXPECT_EQ(stream_test::HookCalls(), "re");
}

TEST_F(MappedStreamTest, SeeksAreClampedToTheView) {
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenMappedStream(path_.c_str(), L"rb", 0, &stream, 1), 1);
  struct Case {
    int32_t offset;
    int32_t origin;
    int32_t result;
    uint32_t position;
  };
  // The cases run in order on one stream, so relative seeks start from the position before them:
  // 100 - 10 = 90, then 90 - 500 is held at 0. Clamped seeks still return 0. An unknown origin
  // returns -1 and keeps 19900, and adding INT32_MAX to that must end at 20000 instead of wrapping
  // round to a negative number.
  const Case cases[] = {
      {-5, SEEK_SET, 0, 0},           {100, SEEK_SET, 0, 100},        {-10, SEEK_CUR, 0, 90},
      {-500, SEEK_CUR, 0, 0},         {30000, SEEK_SET, 0, kSize},    {10, SEEK_END, 0, kSize},
      {-100, SEEK_END, 0, kSize - 100}, {5, 3, -1, kSize - 100},      {INT32_MAX, SEEK_CUR, 0, kSize},
      {INT32_MIN, SEEK_END, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stream.seek(&stream, c.offset, c.origin), c.result) << c.offset << " " << c.origin;
    EXPECT_EQ(stream.tell(&stream), c.position) << c.offset << " " << c.origin;
  }
  KimCloseFileStream(&stream, 1);
}

TEST_F(MappedStreamTest, WritesNothingAndLeavesTheFileAlone) {
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenMappedStream(path_.c_str(), L"r", 0, &stream, 1), 1);
  EXPECT_EQ(stream.write(&stream, "changed", 7), 0);
  EXPECT_EQ(stream.tell(&stream), 0u);
  KimCloseFileStream(&stream, 1);
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "data"), Pattern(0, kSize));
}

TEST_F(MappedStreamTest, StartOffsetIsClampedLikeASeek) {
  // The size is 20000, so -3 becomes 0, 7 stays, and 25000 becomes 20000.
  for (const int32_t offset : {-3, 7, 25000}) {
    tagSTREAMCB stream{};
    ASSERT_EQ(KimOpenMappedStream(path_.c_str(), L"rb", offset, &stream, 1), 1);
    EXPECT_EQ(stream.tell(&stream), static_cast<uint32_t>(std::clamp<int32_t>(offset, 0, kSize))) << offset;
    KimCloseFileStream(&stream, 1);
  }
}

TEST_F(MappedStreamTest, RefusesModesOtherThanReadingAndFilesThatCannotBeMapped) {
  PatternFile("empty", 0);
  const std::wstring empty = Path("empty");
  const std::wstring missing = Path("missing");
  tagSTREAMCB stream{};
  struct Case {
    const wchar_t* path;
    const wchar_t* mode;
    int error;
    const char* hooks;
  };
  // Bad modes and null arguments are refused before the file hooks run. Once opening is attempted,
  // the hooks are called even when it fails. An empty file exists but cannot be mapped, because a
  // mapping needs a length above zero.
  const Case cases[] = {
      {path_.c_str(), L"wb", kKbaUnsupported, ""},   {path_.c_str(), L"r+b", kKbaUnsupported, ""},
      {path_.c_str(), L"rt", kKbaUnsupported, ""},   {path_.c_str(), L"ab", kKbaUnsupported, ""},
      {nullptr, L"rb", kKbaBadArgument, ""},         {path_.c_str(), nullptr, kKbaBadArgument, ""},
      {missing.c_str(), L"rb", kKbaCannotOpen, "re"}, {empty.c_str(), L"rb", kKbaCannotOpen, "re"},
  };
  for (const Case& c : cases) {
    // The record of hook calls grows until it is cleared, so each case needs a fresh one.
    stream_test::HookCalls().clear();
    EXPECT_EQ(KimOpenMappedStream(c.path, c.mode, 0, &stream, 0), 0);
    EXPECT_EQ(KbaGetLastError(), c.error);
    EXPECT_EQ(stream_test::HookCalls(), c.hooks);
    EXPECT_EQ(stream.kind, 0u);
  }
  EXPECT_EQ(KimOpenMappedStream(path_.c_str(), L"rb", 0, nullptr, 0), 0);
}

// Opening with wb empties a file, which would pull the data from under the mapping. The same call
// succeeds once the mapped stream is closed.
TEST_F(MappedStreamTest, KeepsWritersOutWhileMapped) {
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenMappedStream(path_.c_str(), L"rb", 0, &stream, 1), 1);
  tagSTREAMCB writer{};
  EXPECT_EQ(KimOpenFileStream(path_.c_str(), L"wb", 0, &writer, 1), 0);
  KimCloseFileStream(&stream, 1);
  EXPECT_EQ(KimOpenFileStream(path_.c_str(), L"wb", 0, &writer, 1), 1);
  KimCloseFileStream(&writer, 1);
}

TEST_F(MappedStreamTest, FileCutShorterByAnotherProgramReadsAsEnded) {
  const std::wstring path = PatternFile("shrinking", 3 * 65536);
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenMappedStream(path.c_str(), L"rb", 2 * 65536, &stream, 1), 1);
  // Touching a mapped page that lies wholly beyond the end of its file raises SIGBUS. Position
  // 131072 is far past the 1000 bytes left, so the read must report the end instead of killing the
  // process, and the stream must still deliver the bytes at 10.
  fs::resize_file(folder_ / "shrinking", 1000);
  EXPECT_EQ(ReadStream(stream, 64), "");
  stream.seek(&stream, 10, SEEK_SET);
  EXPECT_EQ(ReadStream(stream, 64), Pattern(10, 64));
  KimCloseFileStream(&stream, 1);
}
