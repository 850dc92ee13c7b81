// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/file_blocks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/file_handles.h"
#include "platform/win/sync.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// A file of the test folder opened for reading and writing; closed with the fixture.
class FileBlocks : public ::testing::Test {
 protected:
  // The file is written first because OPEN_EXISTING opens only what is there. The new handle
  // stands at position 0, and handles_ owns it: TearDown closes it, so a test must not.
  HANDLE Open(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    WriteFileBytes(path, content);
    HANDLE file = CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    handles_.push_back(file);
    return file;
  }
  // A move by zero from FILE_CURRENT reports the position without changing it.
  int64_t Position(HANDLE file) {
    LARGE_INTEGER here{};
    SetFilePointerEx(file, LARGE_INTEGER{}, &here, FILE_CURRENT);
    return here.QuadPart;
  }
  void Seek(HANDLE file, int64_t position) {
    LARGE_INTEGER target{};
    target.QuadPart = position;
    ASSERT_TRUE(SetFilePointerEx(file, target, nullptr, FILE_BEGIN));
  }
  void TearDown() override {
    for (HANDLE file : handles_) CloseHandle(file);
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("file_blocks");
  std::vector<HANDLE> handles_;
};

// The term i / 251 keeps the 256-byte cycle of i * 7 from repeating exactly: byte 0 is 0, while
// byte 65536 is 261 mod 256 = 5, so a piece copied twice or from the wrong offset shows. A shorter
// pattern is a prefix of a longer one, which the tests of short copies and cut files rely on.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

TEST_F(FileBlocks, CopyMovesPiecesAndAdvancesBothPositions) {
  // The counts lie around the 65536-byte piece: none, one byte, exactly one piece, one byte more,
  // and three pieces with 3392 bytes left over.
  for (const size_t count : {size_t{0}, size_t{1}, size_t{65536}, size_t{65537}, size_t{200000}}) {
    SCOPED_TRACE(count);
    const std::string source_bytes = Pattern(count + 10);
    HANDLE source = Open("source" + std::to_string(count), source_bytes);
    HANDLE target = Open("target" + std::to_string(count), "head");
    // Both files start away from 0, so the copy has to begin at the current positions: ten source
    // bytes are skipped and "head" stays.
    Seek(source, 10);
    Seek(target, 4);
    EXPECT_EQ(KdaFileCopyData(&target, &source, static_cast<int64_t>(count)), 1);
    EXPECT_EQ(Position(source), static_cast<int64_t>(10 + count));
    EXPECT_EQ(Position(target), static_cast<int64_t>(4 + count));
    EXPECT_EQ(ReadFileBytes(dir_ / ("target" + std::to_string(count))), "head" + source_bytes.substr(10));
  }
}

TEST_F(FileBlocks, CopyFromAShortSourceFailsAfterTheFullPieces) {
  HANDLE source = Open("short", Pattern(70000));
  HANDLE target = Open("target", "");
  // The source holds one full piece and 4464 bytes. The second piece comes up short, so the call
  // returns 0 and writes none of it, but the first piece stays in the target.
  EXPECT_EQ(KdaFileCopyData(&target, &source, 140000), 0);
  EXPECT_EQ(ReadFileBytes(dir_ / "target"), Pattern(65536));
}

TEST_F(FileBlocks, FillWritesTheValueInPieces) {
  HANDLE file = Open("fill", "ab");
  Seek(file, 1);
  // A fill of zero bytes succeeds and leaves the position at 1, so the next fill overwrites "b"
  // and keeps "a".
  EXPECT_EQ(KdaFileFill(&file, 0x5A, 0), 1);
  EXPECT_EQ(KdaFileFill(&file, 0x5A, 65537), 1);
  EXPECT_EQ(ReadFileBytes(dir_ / "fill"), "a" + std::string(65537, 'Z'));
}

TEST_F(FileBlocks, SetSizeKeepsAPositionBeyondTheNewEnd) {
  HANDLE file = Open("size", Pattern(1000));
  Seek(file, 900);
  // Success is 0 here, whereas the copy and the fill return 1.
  EXPECT_EQ(KdaFileSetSize(&file, 100), 0);
  EXPECT_EQ(Position(file), 900);
  EXPECT_EQ(ReadFileBytes(dir_ / "size"), Pattern(100));
  EXPECT_EQ(KdaFileSetSize(&file, 5000), 0);
  EXPECT_EQ(fs::file_size(dir_ / "size"), 5000u);
}

TEST_F(FileBlocks, NoFileIsRefused) {
  HANDLE none = INVALID_HANDLE_VALUE;
  HANDLE file = Open("any", "x");
  EXPECT_EQ(KdaFileSetSize(&none, 1), -1);
  EXPECT_EQ(KdaFileSetSize(nullptr, 1), -1);
  EXPECT_EQ(KdaFileCopyData(&file, &none, 1), 0);
  EXPECT_EQ(KdaFileCopyData(&none, &file, 1), 0);
  EXPECT_EQ(KdaFileFill(&none, 0, 1), 0);
}

TEST(FreeImageHolder, DeletesAndClears) {
  HIMAGE image = KIMCreateImage(4, 4, 24);
  ASSERT_NE(image, 0u);
  // The holder is set to 0 through the pointer, so the second call finds no image to delete; a
  // null holder is accepted too.
  KdaFreeImageHolder(&image);
  EXPECT_EQ(image, 0u);
  KdaFreeImageHolder(&image);
  KdaFreeImageHolder(nullptr);
}

}  // namespace
