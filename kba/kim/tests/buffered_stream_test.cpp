// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/kim/buffered_stream.h"
#include "kba/kim/tests/stream_test_support.h"

namespace fs = std::filesystem;

using stream_test::Pattern;
using stream_test::ReadStream;

namespace {

// A buffered stream over a patterned file on a stand-in network drive.
class BufferedStreamTest : public stream_test::StreamTest {
 protected:
  // The base set-up runs first, and the drive and the mode are in place before a test opens
  // anything: the open takes neither as an argument, and Open() asserts that the file then gets a
  // buffered stream.
  void SetUp() override {
    StreamTest::SetUp();
    const std::wstring root = volumes_.Add(folder_ / "net", DRIVE_REMOTE);
    path_ = root + L"data";
    stream_test::WritePatternFile(fs::path(path_), kSize);
    KimSetFileToStreamMode(4);
  }
  void TearDown() override {
    // The stream starts zeroed, so a kind of 0 means there is nothing to close, as after a failed
    // set-up.
    if (stream_.kind) KimCloseFileStream(&stream_, 1);
    StreamTest::TearDown();
  }

  // The offset is where reading starts, while positions still count from the start of the file. A
  // failed ASSERT here leaves only this helper, so the calling test runs on.
  void Open(int32_t offset = 0) {
    ASSERT_EQ(KimOpenFileStream(path_.c_str(), L"rb", offset, &stream_, 1), 1);
    ASSERT_EQ(stream_.kind, kKimStreamBuffered);
  }
  // Reads through the stream and checks the bytes and the position that follows.
  void ExpectRead(int32_t count, uint32_t from, int32_t expected_count) {
    EXPECT_EQ(ReadStream(stream_, count), Pattern(from, expected_count)) << count << " at " << from;
    // The position moves by the bytes delivered, not by those asked for: 100 asked with 30 left
    // moves it by 30.
    EXPECT_EQ(stream_.tell(&stream_), from + expected_count) << count << " at " << from;
  }

  // Large enough for the longest run of reads, which starts at 1000 and ends at 339968, so none of
  // them is cut short.
  static constexpr uint32_t kSize = 400000;
  stream_test::FakeVolumes volumes_;
  std::wstring path_;
  tagSTREAMCB stream_{};
};

}  // namespace

TEST_F(BufferedStreamTest, TellCountsEveryByteReadWhateverMixOfCachedAndDirectReads) {
  Open(1000);
  uint32_t position = 1000;
  // The counts step over 256, 4096 and 131072 by one byte, and small reads follow large ones to
  // show that the position survives each change.
  for (const int32_t count : {1, 100, 256, 257, 3000, 4096, 4097, 5000, 131072, 131073, 7, 60000, 9}) {
    ExpectRead(count, position, count);
    position += count;
  }
}

TEST_F(BufferedStreamTest, ReadOfExactlyTheBytesLeftRefillsAndStillAnswersRightly) {
  Open();
  ExpectRead(10, 0, 10);      // fills a 4096-byte block
  ExpectRead(4086, 10, 4086); // exactly what is left: read from a new block
  ExpectRead(1, 4096, 1);
  ExpectRead(kKimReadCacheCapacity - 1, 4097, kKimReadCacheCapacity - 1);
}

TEST_F(BufferedStreamTest, ReadLargerThanTheCacheBypassesAndEmptiesIt) {
  Open();
  ExpectRead(10, 0, 10);
  // One byte more than the capacity is the smallest request that the cache cannot hold.
  ExpectRead(kKimReadCacheCapacity + 1, 10, kKimReadCacheCapacity + 1);
  // With the cache empty, a move back reaches the file itself.
  EXPECT_EQ(stream_.seek(&stream_, 5, SEEK_SET), 0);
  ExpectRead(3, 5, 3);
}

TEST_F(BufferedStreamTest, SeeksInsideAndOutsideTheCacheLandWhereAFileSeekWould) {
  Open();
  ExpectRead(100, 0, 100);  // the cache holds bytes 0 to 4095
  struct Case {
    int32_t offset;
    int32_t origin;
    uint32_t position;
  };
  // Each seek is followed by a read of 3 bytes.
  const Case cases[] = {
      {50, SEEK_SET, 50},
      {4000, SEEK_CUR, 4053},
      {4095, SEEK_SET, 4095},
      {4096, SEEK_SET, 4096},
      {-100, SEEK_CUR, 3999},
      {-3, SEEK_END, kSize - 3},
      {-5000, SEEK_CUR, kSize - 5000},
      {-static_cast<int32_t>(kSize), SEEK_CUR, kSize - 4997},  // before the start: refused
      {7, 9, kSize - 4994},                                     // no such origin: ignored
      {10, SEEK_SET, 10},
  };
  // The order of the cases matters, since each relative seek starts 3 bytes after the previous
  // position: 50 + 3 + 4000 gives 4053, and 4096 + 3 - 100 gives 3999.
  for (const Case& c : cases) {
    // Refused and ignored seeks answer 0 as well, so only the position tells them from a seek that
    // moved.
    EXPECT_EQ(stream_.seek(&stream_, c.offset, c.origin), 0) << c.offset << " " << c.origin;
    EXPECT_EQ(stream_.tell(&stream_), c.position) << c.offset << " " << c.origin;
    ExpectRead(3, c.position, 3);
  }
}

TEST_F(BufferedStreamTest, ReadsAtTheEndAnswerWhatIsLeft) {
  Open(kSize - 50);
  ExpectRead(20, kSize - 50, 20);
  ExpectRead(100, kSize - 30, 30);
  ExpectRead(100, kSize, 0);
  EXPECT_EQ(stream_.seek(&stream_, -10, SEEK_END), 0);
  // A request too large for the cache is also cut to the 10 bytes left.
  ExpectRead(kKimReadCacheCapacity + 5, kSize - 10, 10);
  ExpectRead(-4, kSize, 0);
}

TEST_F(BufferedStreamTest, WriteOnAReadStreamChangesNeitherFileNorPosition) {
  Open();
  ExpectRead(10, 0, 10);
  EXPECT_EQ(stream_.write(&stream_, "xyz", 3), 0);
  EXPECT_EQ(stream_.tell(&stream_), 10u);
  ExpectRead(5, 10, 5);
  // Closed before the comparison, so that bytes held back until the close would show in the file
  // too.
  KimCloseFileStream(&stream_, 1);
  EXPECT_EQ(kelvo::test::ReadFileBytes(fs::path(path_)), Pattern(0, kSize));
}

TEST_F(BufferedStreamTest, CloseEndsTheAccessOnce) {
  // The log is shared, so it is emptied for the comparison below to see this open and close alone.
  stream_test::HookCalls().clear();
  ASSERT_EQ(KimOpenFileStream(path_.c_str(), L"rb", 0, &stream_, 0), 1);
  ASSERT_EQ(stream_.kind, kKimStreamBuffered);
  KimCloseFileStream(&stream_, 0);
  EXPECT_EQ(stream_test::HookCalls(), "re");
  EXPECT_EQ(stream_.handle, nullptr);
  // The handle is already null, so this second close is reported as a bad argument.
  KimCloseFileStream(&stream_, 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
}
