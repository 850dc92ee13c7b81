// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's streams on memory blocks and on files, read back with the file system's tools.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/orv_stream.h"
#include "platform/win/global_memory.h"
#include "tests/support/test_support.h"

namespace {

// A stream on a new memory block, its two references taken back at the end.
class MemoryStream : public testing::Test {
 protected:
  // With no block given the stream makes its own. Both pointers name one object and each owns a
  // reference, so TearDown releases both; the null checks there cover a failed open.
  void SetUp() override { ASSERT_EQ(KvdOpenStreamOnHGlobal(&stream_, nullptr, &second_), S_OK); }
  void TearDown() override {
    if (second_) second_->Release();
    if (stream_) stream_->Release();
  }
  IOrvStream* stream_ = nullptr;
  IOrvStream* second_ = nullptr;
};

TEST_F(MemoryStream, GrowsInStepsAndSeeksOnlyWithinItsData) {
  EXPECT_EQ(stream_, second_);
  // 40000 bytes exceed one step of 0x8000 (32768), so the write has to enlarge the block.
  const std::vector<char> bytes(40000, 'k');
  uint32_t count = 0;
  ASSERT_EQ(stream_->Write(bytes.data(), 40000, &count), S_OK);
  EXPECT_EQ(count, 40000U);
  int32_t position = -2;
  // The position just behind the last byte is valid and counts as the end; one further is refused,
  // although the block itself has room there.
  EXPECT_EQ(stream_->Seek(40000, 0, &position), S_OK);
  EXPECT_EQ(position, 40000);
  EXPECT_EQ(stream_->Control(kOrvStreamIsAtEnd, nullptr, nullptr), S_OK);
  EXPECT_EQ(stream_->Seek(40001, 0, &position), E_FAIL);
  EXPECT_EQ(stream_->Seek(-1, 0, &position), E_FAIL);
  // An unknown origin is E_INVALIDARG, a position outside the data E_FAIL. Neither moves the
  // stream, as the 40000 read back below shows.
  EXPECT_EQ(stream_->Seek(0, 3, &position), E_INVALIDARG);
  EXPECT_EQ(stream_->Tell(&position), S_OK);
  EXPECT_EQ(position, 40000);
  second_->AddRef();  // the reference KvdGetHGlobalInStream takes back
  HGLOBAL block = nullptr;
  ASSERT_EQ(KvdGetHGlobalInStream(second_, &block), S_OK);
  ASSERT_NE(block, nullptr);
  // The block holds 98304 bytes for 40000 bytes of data, so its size does not tell the length of
  // the data.
  EXPECT_EQ(GlobalSize(block), 3U * 0x8000);
  EXPECT_EQ(static_cast<const char*>(GlobalLock(block))[39999], 'k');
  GlobalUnlock(block);
  // The block now belongs to the caller, who must free it; the stream lives on without a block and
  // refuses further writes.
  GlobalFree(block);
  EXPECT_EQ(stream_->Write(bytes.data(), 1, &count), E_FAIL);  // the block went with the caller
}

TEST_F(MemoryStream, SavedPositionsComeBackInOrder) {
  const char text[] = "0123456789";
  stream_->Write(text, 10, nullptr);
  stream_->Seek(2, 0, nullptr);
  // Positions come back last in, first out: 2 and then 7 are saved, the stream moves to 9, and the
  // pops return to 7 and then 2. A pop with nothing saved fails and leaves the position at 2.
  EXPECT_EQ(stream_->Control(kOrvStreamPushPosition, nullptr, nullptr), S_OK);
  stream_->Seek(7, 0, nullptr);
  EXPECT_EQ(stream_->Control(kOrvStreamPushPosition, nullptr, nullptr), S_OK);
  stream_->Seek(9, 0, nullptr);
  int32_t position = 0;
  EXPECT_EQ(stream_->Control(kOrvStreamPopPosition, nullptr, nullptr), S_OK);
  stream_->Tell(&position);
  EXPECT_EQ(position, 7);
  EXPECT_EQ(stream_->Control(kOrvStreamPopPosition, nullptr, nullptr), S_OK);
  stream_->Tell(&position);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(stream_->Control(kOrvStreamPopPosition, nullptr, nullptr), E_FAIL);
  stream_->Tell(&position);
  EXPECT_EQ(position, 2);
  // A control code the stream does not know answers S_FALSE, not an error.
  EXPECT_EQ(stream_->Control(77, nullptr, nullptr), S_FALSE);
}

TEST(MemoryStreamOnABlock, ReadsUpToTheBlocksEnd) {
  // All 16 bytes of a given block count as data, and the stream starts at 0.
  const HGLOBAL block = GlobalAlloc(GHND, 16);
  IOrvStream* stream = nullptr;
  IOrvStream* second = nullptr;
  ASSERT_EQ(KvdOpenStreamOnHGlobal(&stream, block, &second), S_OK);
  char buffer[17];
  uint32_t count = 0;
  ASSERT_EQ(stream->Read(buffer, 10, &count), S_OK);
  // 10 + 7 passes the end at 16, so the read fails as a whole and the position stays at 10; the 6
  // bytes that remain can then be read.
  EXPECT_EQ(stream->Read(buffer, 7, &count), E_FAIL);
  int32_t position = 0;
  stream->Tell(&position);
  EXPECT_EQ(position, 10);
  EXPECT_EQ(stream->Read(buffer, 6, &count), S_OK);
  EXPECT_EQ(count, 6U);
  second->Release();
  stream->Release();  // frees the block with the stream
  EXPECT_EQ(GlobalSize(block), 0U);
  EXPECT_EQ(KvdOpenStreamOnHGlobal(nullptr, nullptr, &second), E_INVALIDARG);
}

// A file stream writes beside its path and takes the path's place only at the commit.
TEST(FileStream, AWrittenFileReplacesTheOldOneOnlyWhenCommitted) {
  const std::filesystem::path folder = kelvo::test::MakeTempDir("streams");
  const std::filesystem::path target = folder / "page.kvd";
  kelvo::test::WriteFileBytes(target, "earlier document");
  // A fixed mode, whatever the umask, so that the check after the commit shows the new file taking
  // over the old one's permissions.
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  IOrvStream* stream = nullptr;
  ASSERT_EQ(KvdCreateFileStream(target.wstring().c_str(), &stream), S_OK);
  ASSERT_EQ(stream->Write("new", 3, nullptr), S_OK);
  stream->Release();  // no commit: a failed save
  EXPECT_EQ(kelvo::test::ReadFileBytes(target), "earlier document");
  // Counting the folder's entries reveals any working file left beside the target; only the target
  // itself may remain.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "the unfinished file is gone";

  ASSERT_EQ(KvdCreateFileStream(target.wstring().c_str(), &stream), S_OK);
  ASSERT_EQ(stream->Write("new document", 12, nullptr), S_OK);
  EXPECT_EQ(kelvo::test::ReadFileBytes(target), "earlier document");
  // The commit comes before the release, since a release without it throws the written data away.
  EXPECT_EQ(KvdCommitFileStream(stream), S_OK);
  stream->Release();
  EXPECT_EQ(kelvo::test::ReadFileBytes(target), "new document");
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644U);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  ASSERT_EQ(KvdOpenFileStream(target.wstring().c_str(), &stream), S_OK);
  char buffer[32] = {};
  uint32_t count = 0;
  // 32 bytes are asked for and 12 exist: a file stream delivers those with S_FALSE, where the
  // memory stream refuses the whole read.
  EXPECT_EQ(stream->Read(buffer, sizeof buffer, &count), S_FALSE);  // short read
  EXPECT_EQ(count, 12U);
  EXPECT_EQ(stream->Control(kOrvStreamIsAtEnd, nullptr, nullptr), S_OK);
  // Only a stream made for writing can be committed.
  EXPECT_EQ(KvdCommitFileStream(stream), E_INVALIDARG);
  EXPECT_EQ(stream->Write("x", 1, nullptr), E_FAIL);  // read-only
  stream->Release();
  EXPECT_EQ(KvdOpenFileStream((folder / "missing.kvd").wstring().c_str(), &stream), E_FAIL);
  // The variable still held the released stream, so the null shows that a failed open clears it.
  EXPECT_EQ(stream, nullptr);
  // A missing parent folder is reported at creation, before anything is written.
  EXPECT_EQ(KvdCreateFileStream((folder / "no" / "folder.kvd").wstring().c_str(), &stream), E_FAIL);
  EXPECT_EQ(KvdCreateFileStream(nullptr, &stream), E_INVALIDARG);
}

}  // namespace
