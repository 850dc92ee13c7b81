// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "kba/kim/tests/stream_test_support.h"

namespace {

// Tries opens that conflict over one file and checks which are refused. A forked child holds a
// write stream while the parent opens the same file, which puts the conflict between two
// processes; the second test provokes it inside one process. The last test covers append mode and
// arguments that yield no file. The child must end before the final read open, because its hold is
// what blocks readers.
class FileOpenTest : public stream_test::StreamTest {};

// A child process that holds the file open as a write stream until the parent closes the
// pipe it waits on.
class WritingProcess {
 public:
  explicit WritingProcess(const std::wstring& path) {
    int ready[2];
    int release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    pid_ = fork();
    if (pid_ == 0) {
      // The child drops its copy of the release pipe's write end; with it open, the read below
      // would never see end of file.
      close(ready[0]);
      close(release[1]);
      tagSTREAMCB stream{};
      const char opened = KimOpenFileStream(path.c_str(), L"wb", 0, &stream, 1) ? 'y' : 'n';
      // _exit skips the exit handlers and stdio buffers inherited from the parent test process.
      if (write(ready[1], &opened, 1) != 1) _exit(2);
      char byte = 0;
      // The parent sends no bytes, so read blocks until the pipe closes and then returns 0.
      while (read(release[0], &byte, 1) > 0) {
      }
      KimCloseFileStream(&stream, 1);
      _exit(0);
    }
    // With this copy closed, the read below returns 0 instead of hanging if the child dies before
    // reporting.
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char opened = 0;
    EXPECT_EQ(read(ready[0], &opened, 1), 1);
    EXPECT_EQ(opened, 'y');
    close(ready[0]);
  }

  // Lets the child close its stream and waits until it has ended.
  void Finish() {
    // Must come before waitpid: the child leaves its loop only when this end closes.
    close(release_);
    int status = -1;
    EXPECT_EQ(waitpid(pid_, &status, 0), pid_);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

}  // namespace

TEST_F(FileOpenTest, ReadOpenFailsWhileAnotherProcessWritesTheFile) {
  const std::wstring path = PatternFile("data", 10);
  const std::string narrow = (folder_ / "data").string();
  WritingProcess writer(path);
  EXPECT_EQ(KimFOpen(narrow.c_str(), "rb"), nullptr);
  EXPECT_EQ(KimFOpenW(path.c_str(), L"rb"), nullptr);
  // Other modes share as fopen does.
  FILE* plain = KimFOpen(narrow.c_str(), "r");
  EXPECT_NE(plain, nullptr);
  if (plain) std::fclose(plain);
  writer.Finish();

  // The same open now succeeds, so the refusal above came from the child's stream.
  FILE* file = KimFOpen(narrow.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

TEST_F(FileOpenTest, ReadOpensShareWithReadersAndKeepWritersOut) {
  const std::wstring path = PatternFile("data", 10);
  FILE* first = KimFOpenW(path.c_str(), L"rb");
  FILE* second = KimFOpenW(path.c_str(), L"rb");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  tagSTREAMCB writer{};
  EXPECT_EQ(KimOpenFileStream(path.c_str(), L"wb", 0, &writer, 1), 0);
  std::fclose(first);
  std::fclose(second);
  // The ten bytes are intact, so the refused "wb" did not truncate the file.
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "data"), stream_test::Pattern(0, 10));
}

TEST_F(FileOpenTest, OtherModesOpenAsTheRunTimeLibraryDoes) {
  const std::wstring path = Path("appended");
  for (const wchar_t* text : {L"one", L"two"}) {
    FILE* file = KimFOpenW(path.c_str(), L"ab");
    ASSERT_NE(file, nullptr);
    std::fputws(text, file);
    std::fclose(file);
  }
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "appended"), "onetwo");
  EXPECT_EQ(KimFOpen(nullptr, "rb"), nullptr);
  EXPECT_EQ(KimFOpenW(path.c_str(), nullptr), nullptr);
  EXPECT_EQ(KimFOpen((folder_ / "missing").c_str(), "rb"), nullptr);
}
