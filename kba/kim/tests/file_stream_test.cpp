// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/kim/tests/stream_test_support.h"
#include "platform/win/stdio_files.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

using stream_test::Pattern;
using stream_test::ReadStream;

namespace {

// Opens files as streams and checks the kind of stream chosen, the callbacks placed in
// tagSTREAMCB, the last error and the sync hooks that ran. A successful open fills the structure,
// reads and seeks go through its function pointers, and KimCloseFileStream clears it for reuse.
// KimSetFileToStreamMode selects the mapping and caching rules before an open, with FakeVolumes
// supplying drive types. The last argument of open and close turns the hooks off when it is 1, so
// tests pass the same value to both.
class FileStreamTest : public stream_test::StreamTest {
 protected:
  // Opens with the hooks; answers the kind, or 0 when the open failed.
  uint32_t KindOfOpen(const std::wstring& path, const wchar_t* mode = L"rb") {
    tagSTREAMCB stream{};
    // Zero is free to mean failure because it is also the kind of a stream that is not open.
    if (!KimOpenFileStream(path.c_str(), mode, 0, &stream, 0)) return 0;
    const uint32_t kind = stream.kind;
    KimCloseFileStream(&stream, 0);
    return kind;
  }
};

}  // namespace

TEST_F(FileStreamTest, OpensReadsSeeksAndClosesAFileStream) {
  const std::wstring path = PatternFile("data", 1000);
  tagSTREAMCB stream{};
  // A value other than 0 beforehand shows that a successful open resets the last error.
  KbaSetLastError(-1);
  ASSERT_EQ(KimOpenFileStream(path.c_str(), L"rb", 300, &stream, 0), 1);
  EXPECT_EQ(KbaGetLastError(), 0);
  EXPECT_EQ(stream.kind, kKimStreamFile);
  EXPECT_EQ(std::wstring(stream.name), path);
  EXPECT_EQ(stream.tell(&stream), 300u);
  // Reading 4 bytes from 300 leaves the position at 304, so the relative seek of 96 lands on 400.
  EXPECT_EQ(ReadStream(stream, 4), Pattern(300, 4));
  EXPECT_EQ(stream.seek(&stream, 96, SEEK_CUR), 0);
  EXPECT_EQ(stream.tell(&stream), 400u);
  EXPECT_EQ(stream.seek(&stream, -10, SEEK_SET), 0);  // refused by the file, still 0
  EXPECT_EQ(stream.tell(&stream), 400u);
  EXPECT_EQ(stream.seek(&stream, -4, SEEK_END), 0);
  // The position is 996 of 1000, so a request for 100 bytes yields the 4 that are left.
  EXPECT_EQ(ReadStream(stream, 100), Pattern(996, 4));
  // A negative count reads nothing instead of turning into a huge unsigned size.
  EXPECT_EQ(ReadStream(stream, -5), "");
  EXPECT_EQ(stream.write(&stream, "x", 1), 0);  // opened for reading

  KimCloseFileStream(&stream, 0);
  EXPECT_EQ(KbaGetLastError(), 0);
  // Close clears handle, name, kind and callbacks, and that is how a second close can be told from
  // the first.
  EXPECT_EQ(stream.handle, nullptr);
  EXPECT_EQ(stream.name, nullptr);
  EXPECT_EQ(stream.kind, 0u);
  EXPECT_EQ(stream.read, nullptr);
  // One letter per hook: "r" for the read start at the open, "e" for the access end at the close.
  EXPECT_EQ(stream_test::HookCalls(), "re");

  // Closing a cleared stream is a bad argument and runs no hook; an extra end would have no start
  // to match.
  KimCloseFileStream(&stream, 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  KbaSetLastError(0);
  KimCloseFileStream(nullptr, 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  EXPECT_EQ(stream_test::HookCalls(), "re");
}

TEST_F(FileStreamTest, RefusesMissingArgumentsAndFilesThatCannotBeOpened) {
  const std::wstring path = PatternFile("data", 10);
  const std::wstring missing = Path("missing");
  const std::wstring missing_folder = Path("no/folder");
  const std::wstring folder = folder_.wstring();
  tagSTREAMCB stream{};
  struct Case {
    const wchar_t* path;
    const wchar_t* mode;
    tagSTREAMCB* stream;
    int no_sync;
    int error;
    const char* hooks;
  };
  // Null arguments are refused before any hook runs. Once the start hook has run, a failed open
  // must still run the end hook, hence "re" and "we". A mode that does not begin with a known
  // letter, "qb", counts as writing. The folder is listed because fopen on Linux can open a
  // directory for reading, so the refusal needs a check of its own.
  const Case cases[] = {
      {nullptr, L"rb", &stream, 0, kKbaBadArgument, ""},
      {path.c_str(), nullptr, &stream, 0, kKbaBadArgument, ""},
      {path.c_str(), L"rb", nullptr, 0, kKbaBadArgument, ""},
      {missing.c_str(), L"rb", &stream, 0, kKbaCannotOpen, "re"},
      {missing.c_str(), L"rb", &stream, 1, kKbaCannotOpen, ""},
      {missing_folder.c_str(), L"wb", &stream, 0, kKbaCannotOpen, "we"},
      {folder.c_str(), L"rb", &stream, 0, kKbaCannotOpen, "re"},
      {path.c_str(), L"qb", &stream, 0, kKbaCannotOpen, "we"},
  };
  for (const Case& c : cases) {
    stream_test::HookCalls().clear();
    EXPECT_EQ(KimOpenFileStream(c.path, c.mode, 0, c.stream, c.no_sync), 0);
    EXPECT_EQ(KbaGetLastError(), c.error);
    EXPECT_EQ(stream_test::HookCalls(), c.hooks);
    // The same structure serves all cases, so a failed open must leave it looking closed.
    EXPECT_EQ(stream.kind, 0u);
  }
  EXPECT_EQ(KimOpenFileStreamA(nullptr, "rb", 0, &stream, 0), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
}

TEST_F(FileStreamTest, WriteStreamsCreateTheFileAndKeepEveryoneElseOut) {
  const std::wstring path = Path("written");
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenFileStream(path.c_str(), L"wb", 0, &stream, 0), 1);
  EXPECT_EQ(stream.kind, kKimStreamFile);
  EXPECT_EQ(stream.write(&stream, "hello", 5), 5);
  EXPECT_EQ(stream.tell(&stream), 5u);

  // The stream is still open in this same process, so the lock applies to other handles and not
  // just to other processes.
  EXPECT_EQ(KimFOpenW(path.c_str(), L"rb"), nullptr);
  tagSTREAMCB other{};
  // The probes pass 1 to keep the hooks quiet; otherwise their letters would spoil the "we"
  // expected below.
  EXPECT_EQ(KimOpenFileStream(path.c_str(), L"rb", 0, &other, 1), 0);
  EXPECT_EQ(KimOpenFileStream(path.c_str(), L"ab", 0, &other, 1), 0);

  KimCloseFileStream(&stream, 0);
  // Read after the close, since buffered bytes may reach the file only then.
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "written"), "hello");
  EXPECT_EQ(stream_test::HookCalls(), "we");

  // "r+b" writes too: the file is shared with nobody, and it is never mapped or cached.
  stream_test::FakeVolumes volumes;
  const std::wstring root = volumes.Add(folder_ / "net", DRIVE_REMOTE);
  const std::wstring remote = root + L"big";
  stream_test::WritePatternFile(fs::path(remote), 20000);
  // With 2 and 4 set, 20000 bytes on a network drive would be mapped or cached if opened for
  // reading, so a plain file stream here is due to the mode "r+b".
  KimSetFileToStreamMode(2 | 4);
  ASSERT_EQ(KimOpenFileStream(remote.c_str(), L"r+b", 0, &stream, 1), 1);
  EXPECT_EQ(stream.kind, kKimStreamFile);
  EXPECT_EQ(KimFOpenW(remote.c_str(), L"rb"), nullptr);
  EXPECT_EQ(stream.write(&stream, "XY", 2), 2);
  KimCloseFileStream(&stream, 1);
  // "r+b" does not truncate: bytes 0 and 1 are replaced and byte 2 still comes from the pattern.
  EXPECT_EQ(kelvo::test::ReadFileBytes(fs::path(remote)).substr(0, 3), "XY" + Pattern(2, 1));
}

TEST_F(FileStreamTest, ReadStreamsShareWithReadersOnly) {
  const std::wstring path = PatternFile("data", 100);
  tagSTREAMCB first{};
  tagSTREAMCB second{};
  tagSTREAMCB writer{};
  ASSERT_EQ(KimOpenFileStream(path.c_str(), L"rb", 0, &first, 1), 1);
  ASSERT_EQ(KimOpenFileStream(path.c_str(), L"rb", 0, &second, 1), 1);
  EXPECT_EQ(KimOpenFileStream(path.c_str(), L"wb", 0, &writer, 1), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaCannotOpen);
  KimCloseFileStream(&second, 1);
  KimCloseFileStream(&first, 1);
  // The refused "wb" must fail before truncation, or the 100 bytes would be gone.
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "data"), Pattern(0, 100));
}

TEST_F(FileStreamTest, RuleTwoMapsFilesOfSixteenKibibytesToSixtyFourMebibytes) {
  KimSetFileToStreamMode(2);
  struct Case {
    uint64_t size;
    uint32_t kind;
  };
  // Both limits belong to the mapped range: 16384 and 64 MiB are mapped, one byte less or more is
  // not. An empty file stays a plain stream.
  const Case cases[] = {
      {16383, kKimStreamFile},
      {16384, kKimStreamMapped},
      {64ull << 20, kKimStreamMapped},
      {(64ull << 20) + 1, kKimStreamFile},
      {0, kKimStreamFile},
  };
  for (const Case& c : cases) {
    const fs::path file = folder_ / ("size" + std::to_string(c.size));
    kelvo::test::WriteFileBytes(file, "");
    // Growing the empty file sets its size without writing 64 MiB of data.
    fs::resize_file(file, c.size);
    EXPECT_EQ(KindOfOpen(file.wstring()), c.kind) << c.size;
  }
}

TEST_F(FileStreamTest, RuleOneMapsAndModeFourCachesOnlyNetworkFiles) {
  stream_test::FakeVolumes volumes;
  const std::wstring root = volumes.Add(folder_ / "net", DRIVE_REMOTE);
  stream_test::WritePatternFile(fs::path(root + L"small"), 16383);
  stream_test::WritePatternFile(fs::path(root + L"large"), 16384);
  const std::wstring local = PatternFile("local", 16384);
  struct Case {
    int mode;
    std::wstring path;
    uint32_t kind;
  };
  // Mapping goes before caching: with 1 | 4, the 16383-byte network file is buffered and the
  // 16384-byte one is mapped. The local file has the mapped size too, yet stays plain under 1 and
  // 4. The value 3 is neither rule one nor rule two, so the large network file is not mapped.
  const Case cases[] = {
      {1, local, kKimStreamFile},
      {1, root + L"small", kKimStreamFile},
      {1, root + L"large", kKimStreamMapped},
      {1 | 4, root + L"small", kKimStreamBuffered},
      {1 | 4, root + L"large", kKimStreamMapped},
      {4, root + L"large", kKimStreamBuffered},
      {4, local, kKimStreamFile},
      {3, root + L"large", kKimStreamFile},
      {0, root + L"large", kKimStreamFile},
  };
  for (const Case& c : cases) {
    KimSetFileToStreamMode(c.mode);
    EXPECT_EQ(KindOfOpen(c.path), c.kind) << c.mode << " " << c.path;
  }
}

TEST_F(FileStreamTest, RemovableAndOpticalDrivesAreNeverMapped) {
  stream_test::FakeVolumes volumes;
  KimSetFileToStreamMode(2);
  for (const UINT type : {DRIVE_REMOVABLE, DRIVE_CDROM}) {
    const std::wstring root = volumes.Add(folder_ / ("drive" + std::to_string(type)), type);
    // 20000 bytes lie inside the range of rule two, which leaves the drive type as the reason for
    // not mapping.
    stream_test::WritePatternFile(fs::path(root + L"photo"), 20000);
    EXPECT_EQ(KindOfOpen(root + L"photo"), kKimStreamFile) << type;
    EXPECT_EQ(KindOfOpen(root + L"photo"), kKimStreamFile) << type;
    // Two opens but one question: the drive type is remembered for each root after the first
    // lookup.
    EXPECT_EQ(volumes.Questions(root), 1) << type;
  }
}

TEST_F(FileStreamTest, HooksSeeOneStartAndOneEndPerStream) {
  const std::wstring small = PatternFile("small", 100);
  const std::wstring large = PatternFile("large", 20000);
  struct Case {
    int mode;
    std::wstring path;
    const wchar_t* open_mode;
    int no_sync;
    const char* hooks;
  };
  // A mapped stream must run the hooks just as a plain one does, so the large file appears both
  // with and without them.
  const Case cases[] = {
      {0, small, L"rb", 0, "re"}, {2, large, L"rb", 0, "re"}, {0, Path("new"), L"wb", 0, "we"},
      {0, small, L"rb", 1, ""},   {2, large, L"rb", 1, ""},
  };
  for (const Case& c : cases) {
    KimSetFileToStreamMode(c.mode);
    stream_test::HookCalls().clear();
    tagSTREAMCB stream{};
    ASSERT_EQ(KimOpenFileStream(c.path.c_str(), c.open_mode, 0, &stream, c.no_sync), 1);
    KimCloseFileStream(&stream, c.no_sync);
    EXPECT_EQ(stream_test::HookCalls(), c.hooks) << c.mode << " " << c.path;
  }
}

TEST_F(FileStreamTest, AttachedStreamLeavesTheCallersFileOpen) {
  const std::wstring path = PatternFile("data", 50);
  FILE* file = _wfopen(path.c_str(), L"rb");
  ASSERT_NE(file, nullptr);
  tagSTREAMCB stream{};
  // Longer than the name buffer, so the copy is cut to kKimStreamNameLength - 1 characters and its
  // terminator.
  const std::wstring long_name(400, L'n');
  ASSERT_EQ(KimAttachFileStream(file, &stream, long_name.c_str()), 1);
  EXPECT_EQ(KbaGetLastError(), 0);
  EXPECT_EQ(stream.kind, kKimStreamAttached);
  EXPECT_EQ(std::wstring(stream.name), long_name.substr(0, kKimStreamNameLength - 1));
  stream.seek(&stream, 10, SEEK_SET);
  EXPECT_EQ(ReadStream(stream, 5), Pattern(10, 5));
  // Closing detaches the stream but must not close the caller's FILE.
  KimCloseFileStream(&stream, 0);
  // No hooks run for an attached stream, although the close passed 0.
  EXPECT_EQ(stream_test::HookCalls(), "");
  // The stream and the FILE share one position: a seek to 10 and a read of 5 leave it at 15.
  // Reading here also shows that the file is still open.
  EXPECT_EQ(std::fgetc(file), static_cast<unsigned char>(Pattern(15, 1)[0]));
  std::fclose(file);

  // A null name is allowed and becomes an empty string, while a null file or stream is refused.
  ASSERT_EQ(KimAttachFileStream(stdin, &stream, nullptr), 1);
  EXPECT_EQ(std::wstring(stream.name), L"");
  KimCloseFileStream(&stream, 0);
  EXPECT_EQ(KimAttachFileStream(nullptr, &stream, nullptr), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  EXPECT_EQ(KimAttachFileStream(stdin, nullptr, nullptr), 0);
}

TEST_F(FileStreamTest, NarrowOpenTakesUtf8PathsOfAnyLength) {
  // Two folders of 200 characters make the path longer than 400, while each name stays below the
  // usual limit of 255 bytes.
  const fs::path long_folder = folder_ / std::string(200, 'd') / std::string(200, 'e');
  fs::create_directories(long_folder);
  const fs::path file = long_folder / "bild-\xC3\xA4.jpg";
  stream_test::WritePatternFile(file, 30);
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenFileStreamA(file.c_str(), "rb", 20, &stream, 0), 1);
  // The stream starts at 20 in a file of 30 bytes, so 10 remain.
  EXPECT_EQ(ReadStream(stream, 100), Pattern(20, 10));
  // The name keeps what fits its buffer.
  EXPECT_EQ(std::wstring(stream.name), kp::Utf8ToWide(file.string()).substr(0, kKimStreamNameLength - 1));
  KimCloseFileStream(&stream, 0);
}
