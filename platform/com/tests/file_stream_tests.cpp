// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/com/malloc.h"
#include "platform/com/stream.h"
#include "platform/win/errors.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs file streams from SHCreateStreamOnFileEx against real files in a temporary folder made for
// each test. Files are prepared and inspected with plain byte helpers, so what a stream did is
// judged from the disk as well as from its results. Streams are reset before their files are
// inspected or opened again, which ends their hold on the file.
class FileStreamTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = kelvo::test::MakeTempDir("file_stream"); }

  std::wstring Path(const std::string& name) const { return (folder_ / name).wstring(); }
  std::string Content(const std::string& name) const { return kelvo::test::ReadFileBytes(folder_ / name); }
  void Put(const std::string& name, const std::string& bytes) const { kelvo::test::WriteFileBytes(folder_ / name, bytes); }

  HRESULT Create(const std::string& name, DWORD mode, BOOL create, kp::ComPtr<IStream>* stream) const {
    // Put() releases whatever the pointer held before, so one pointer can serve several opens in a
    // row.
    return SHCreateStreamOnFileEx(Path(name).c_str(), mode, 0, create, nullptr, stream->Put());
  }

  fs::path folder_;
};

}  // namespace

TEST_F(FileStreamTest, ModeAndCreateFlagDecideHowExistingFilesAreTreated) {
  struct Case {
    DWORD mode;
    BOOL create;
    bool exists;
    HRESULT result;
    const char* content;  // afterwards; null when the file must not exist
  };
  // These opens report Win32 errors wrapped as HRESULTs, not STG_E_* codes.
  const HRESULT not_found = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  const HRESULT exists = HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
  // STGM_CREATE empties an existing file even when the create flag is FALSE. With STGM_FAILIFTHERE
  // the flag decides: FALSE opens only what exists, TRUE makes only what doesn't. The two refused
  // modes must leave "old" untouched; the last one combines two access values that exclude each
  // other.
  const Case cases[] = {
      {STGM_CREATE | STGM_WRITE, FALSE, true, S_OK, ""},
      {STGM_CREATE | STGM_WRITE, TRUE, false, S_OK, ""},
      {STGM_FAILIFTHERE | STGM_READ, FALSE, true, S_OK, "old"},
      {STGM_FAILIFTHERE | STGM_READ, FALSE, false, not_found, nullptr},
      {STGM_FAILIFTHERE | STGM_WRITE, TRUE, true, exists, "old"},
      {STGM_FAILIFTHERE | STGM_WRITE, TRUE, false, S_OK, ""},
      {STGM_TRANSACTED | STGM_READ, FALSE, true, E_INVALIDARG, "old"},
      {STGM_WRITE | STGM_READWRITE, FALSE, true, E_INVALIDARG, "old"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // The index moves on here, so a failure message shows 1 for the case that used file0.
    const std::string name = "file" + std::to_string(index++);
    if (c.exists) Put(name, "old");
    kp::ComPtr<IStream> stream;
    EXPECT_EQ(Create(name, c.mode, c.create, &stream), c.result) << index;
    // A stream must come back exactly when the call succeeds.
    EXPECT_EQ(static_cast<bool>(stream), c.result == S_OK) << index;
    stream.Reset();
    EXPECT_EQ(fs::exists(folder_ / name), c.content != nullptr) << index;
    if (c.content) {
      EXPECT_EQ(Content(name), c.content) << index;
    }
  }
  EXPECT_EQ(SHCreateStreamOnFileEx(nullptr, STGM_READ, 0, FALSE, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(FileStreamTest, ReadsWritesSeeksSizesAndDescribesTheFile) {
  kp::ComPtr<IStream> stream;
  ASSERT_EQ(Create("data", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, FALSE, &stream), S_OK);
  ULONG moved = 0;
  ASSERT_EQ(stream->Write("hello world", 11, &moved), S_OK);
  EXPECT_EQ(moved, 11u);

  LARGE_INTEGER move{};
  // Five back from the end of 11 bytes is position 6, the start of "world".
  move.QuadPart = -5;
  ULARGE_INTEGER position{};
  ASSERT_EQ(stream->Seek(move, STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 6u);
  char buffer[16] = {};
  // Only 5 of the 16 bytes are left, so the read succeeds with S_FALSE and moves the position to
  // 11.
  EXPECT_EQ(stream->Read(buffer, 16, &moved), S_FALSE);
  EXPECT_EQ(std::string(buffer, moved), "world");
  // From position 11 this would land at -89, and a seek before the start is refused.
  move.QuadPart = -100;
  EXPECT_EQ(stream->Seek(move, STREAM_SEEK_CUR, &position), STG_E_INVALIDFUNCTION);
  // 7 is none of the three seek origins.
  EXPECT_EQ(stream->Seek(move, 7, &position), STG_E_INVALIDFUNCTION);

  ULARGE_INTEGER size{};
  // Cuts "hello world" down to "hello", which the file itself confirms at the end.
  size.QuadPart = 5;
  ASSERT_EQ(stream->SetSize(size), S_OK);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.type, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize.QuadPart, 5u);
  // The mode comes back with all the bits the stream was opened with, not just the access part.
  EXPECT_EQ(stat.grfMode, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE);
  ASSERT_NE(stat.pwcsName, nullptr);
  EXPECT_EQ(std::wstring(stat.pwcsName), Path("data"));
  EXPECT_NE(stat.mtime.dwHighDateTime, 0u);
  // The name is allocated for the caller, who must free it before stat is filled again.
  CoTaskMemFree(stat.pwcsName);
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.pwcsName, nullptr);

  kp::ComPtr<IStream> clone;
  EXPECT_EQ(stream->Clone(clone.Put()), E_NOTIMPL);
  stream.Reset();
  EXPECT_EQ(Content("data"), "hello");
}

TEST_F(FileStreamTest, ShareBitsKeepOtherOpensOut) {
  Put("shared", "content");
  kp::ComPtr<IStream> writer;
  ASSERT_EQ(Create("shared", STGM_WRITE | STGM_SHARE_EXCLUSIVE, FALSE, &writer), S_OK);
  kp::ComPtr<IStream> reader;
  // The reader's own share bits don't matter here: the writer's exclusive open already shuts out
  // every other one.
  EXPECT_EQ(Create("shared", STGM_READ | STGM_SHARE_DENY_WRITE, FALSE, &reader),
            HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION));
  writer.Reset();
  // The same open succeeds once the writer is gone, so the lock lasts no longer than its stream.
  EXPECT_EQ(Create("shared", STGM_READ | STGM_SHARE_DENY_WRITE, FALSE, &reader), S_OK);
  char byte = 0;
  ULONG moved = 0;
  // A stream opened with STGM_READ refuses to write; the read that follows still gets 'c', so
  // neither content nor position has changed.
  EXPECT_EQ(reader->Write("x", 1, &moved), E_ACCESSDENIED);
  EXPECT_EQ(reader->Read(&byte, 1, &moved), S_OK);
  EXPECT_EQ(byte, 'c');
}
