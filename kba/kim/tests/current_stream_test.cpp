// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/current_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kba/kim/tests/stream_test_support.h"
#include "platform/com/stream.h"

using stream_test::Pattern;

namespace {

class CurrentStreamTest : public stream_test::StreamTest {
 protected:
  // The current stream is state that outlives a test body, so it is cleared here, before the base
  // class cleans up, and does not leak into the next test.
  void TearDown() override {
    KimClearCurrentStreams();
    StreamTest::TearDown();
  }
};

// Reads through the primitives with a null file.
std::string CurrentRead(size_t count) {
  std::string bytes(count, '?');
  // Items are one byte long, so the count returned is also the number of bytes, and the string is
  // cut to what was really read.
  bytes.resize(KimCurStreamRead(bytes.data(), 1, count, nullptr));
  return bytes;
}

}  // namespace

TEST_F(CurrentStreamTest, WithoutAFileOrCurrentStreamNothingHappens) {
  KimClearCurrentStreams();
  char byte = 'x';
  EXPECT_EQ(KimCurStreamRead(&byte, 1, 1, nullptr), 0u);
  // The marker is still there, so a read that has no source leaves the buffer alone.
  EXPECT_EQ(byte, 'x');
  EXPECT_EQ(KimCurStreamWrite(&byte, 1, 1, nullptr), 0u);
  EXPECT_EQ(KimCurStreamSeek(nullptr, 5, SEEK_SET), 0);
  EXPECT_EQ(KimCurStreamTell(nullptr), 0);
  EXPECT_EQ(KimCurStreamClose(nullptr), 0);
}

TEST_F(CurrentStreamTest, AFileIsServedByTheRunTimeLibrary) {
  const std::wstring path = PatternFile("data", 100);
  FILE* file = KimFOpenW(path.c_str(), L"r+b");
  ASSERT_NE(file, nullptr);
  // A current stream does not matter when a file is given.
  auto memory = kp::ComPtr<IStream>();
  memory.Attach(SHCreateMemStream(nullptr, 0));
  KimSetCurrentOleStream(memory.Get());
  EXPECT_EQ(KimCurStreamSeek(file, 10, SEEK_SET), 0);
  // A position before the start is refused with -1 and the file stays at 10, as the next check
  // shows.
  EXPECT_EQ(KimCurStreamSeek(file, -20, SEEK_SET), -1);
  EXPECT_EQ(KimCurStreamTell(file), 10);
  std::string bytes(4, '\0');
  // The answer counts items, not bytes: two items of two bytes take the file from 10 to 14.
  EXPECT_EQ(KimCurStreamRead(bytes.data(), 2, 2, file), 2u);
  EXPECT_EQ(bytes, Pattern(10, 4));
  EXPECT_EQ(KimCurStreamWrite("zz", 1, 2, file), 2u);
  EXPECT_EQ(KimCurStreamClose(file), 0);
  // The read ended at 14, so the written bytes must lie there. The file is closed first, which
  // puts buffered bytes on disk.
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "data").substr(14, 2), "zz");
}

TEST_F(CurrentStreamTest, TheOleStreamIsServedWhenSet) {
  kp::ComPtr<IStream> memory;
  memory.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>("0123456789"), 10));
  KimSetCurrentOleStream(memory.Get());
  // Four before the end of ten bytes is 6. Reading two moves to 8, going back five gives 3, and
  // the write then replaces the digits 3 and 4.
  EXPECT_EQ(KimCurStreamSeek(nullptr, -4, SEEK_END), 0);
  EXPECT_EQ(KimCurStreamTell(nullptr), 6);
  EXPECT_EQ(CurrentRead(2), "67");
  EXPECT_EQ(KimCurStreamSeek(nullptr, -5, SEEK_CUR), 0);
  EXPECT_EQ(KimCurStreamTell(nullptr), 3);
  EXPECT_EQ(KimCurStreamWrite("ab", 1, 2, nullptr), 2u);
  EXPECT_EQ(KimCurStreamSeek(nullptr, 0, SEEK_SET), 0);
  // A read that meets the end answers what it got.
  EXPECT_EQ(CurrentRead(20), "012ab56789");
  EXPECT_EQ(KimCurStreamSeek(nullptr, -1, SEEK_SET), 0);  // refused by the stream
  // Unlike with a file, the refused seek still answers 0, so the unchanged position is the sign
  // that it failed.
  EXPECT_EQ(KimCurStreamTell(nullptr), 10);
}

TEST_F(CurrentStreamTest, TheCallbackStreamIsServedWhenSetAndReplacesTheOleStream) {
  kp::ComPtr<IStream> memory;
  memory.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>("ole"), 3));
  KimSetCurrentOleStream(memory.Get());
  const std::wstring path = PatternFile("data", 50);
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenFileStream(path.c_str(), L"rb", 0, &stream, 1), 1);
  KimSetCurrentCallbackStream(&stream);
  EXPECT_EQ(KimCurStreamSeek(nullptr, 20, SEEK_SET), 0);
  EXPECT_EQ(KimCurStreamTell(nullptr), 20);
  EXPECT_EQ(CurrentRead(5), Pattern(20, 5));
  // The position is 25 in a file of 50 bytes, so 25 of the 100 bytes asked for arrive.
  EXPECT_EQ(CurrentRead(100), Pattern(25, 25));
  EXPECT_EQ(KimCurStreamWrite("x", 1, 1, nullptr), 0u);  // the stream reads only

  KimSetCurrentOleStream(memory.Get());
  // The replacement works in this direction too. The memory stream still stands at its start,
  // since nothing was read from it while the callback stream was current.
  EXPECT_EQ(CurrentRead(5), "ole");
  KimClearCurrentStreams();
  EXPECT_EQ(CurrentRead(5), "");
  // Closed after the current streams were cleared, so no closed stream is left as the current one.
  KimCloseFileStream(&stream, 1);
}
