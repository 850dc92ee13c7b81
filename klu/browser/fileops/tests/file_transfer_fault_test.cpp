// SPDX-License-Identifier: GPL-3.0-or-later
// Failures of the file layer in the middle of a copy: the program's own calls that write a
// copy's bytes are replaced here by ones that write part of what they are given, then fail
// with the chosen error, and only for the hidden files a transfer writes. Its calls that write
// a copy out to the disk are counted here, and can fail too, and so can the deletion of one
// chosen file.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "klu/browser/fileops/file_transfer.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

int g_faultError = 0;  // the error the next write into a transfer's file fails with; 0 for none
bool g_faultWrote = false;  // a first, partial write went through
int g_flushes = 0;  // the transfer files written out to their disk
int g_flushError = 0;  // the error they fail with; 0 for none
std::string g_undeletable;  // the file whose deletion fails with EACCES
int g_deleteTries = 0;      // the attempts to delete it

bool IntoTransferFile(int fd) {
  char link[64], path[PATH_MAX] = {};
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  return length > 0 && std::string(path, static_cast<size_t>(length)).find(".kelvo-") != std::string::npos;
}

// Whether the write of `length` bytes fails now; else the length to write, half of it the
// first time.
bool Fails(int fd, size_t* length) {
  if (g_faultError == 0 || !IntoTransferFile(fd)) return false;
  if (!g_faultWrote) {
    g_faultWrote = true;
    *length = *length > 1 ? *length / 2 : *length;
    return false;
  }
  errno = g_faultError;
  return true;
}

template <typename Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t copy_file_range(int in, loff_t* inAt, int out, loff_t* outAt, size_t length, unsigned flags) {
  using Call = ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned);
  static const Call next = Next<Call>("copy_file_range");
  if (Fails(out, &length)) return -1;
  return next(in, inAt, out, outAt, length, flags);
}

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t length, off_t at) {
  using Call = ssize_t (*)(int, const void*, size_t, off_t);
  static const Call next = Next<Call>("pwrite");
  if (Fails(fd, &length)) return -1;
  return next(fd, buffer, length, at);
}

extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t length, off_t at) {
  using Call = ssize_t (*)(int, const void*, size_t, off_t);
  static const Call next = Next<Call>("pwrite64");
  if (Fails(fd, &length)) return -1;
  return next(fd, buffer, length, at);
}

extern "C" int fdatasync(int fd) {
  using Call = int (*)(int);
  static const Call next = Next<Call>("fdatasync");
  if (IntoTransferFile(fd)) {
    ++g_flushes;
    if (g_flushError) {
      errno = g_flushError;
      return -1;
    }
  }
  return next(fd);
}

extern "C" int unlink(const char* path) {
  using Call = int (*)(const char*);
  static const Call next = Next<Call>("unlink");
  if (!g_undeletable.empty() && g_undeletable == path) {
    ++g_deleteTries;
    errno = EACCES;
    return -1;
  }
  return next(path);
}

namespace {

bool NoHiddenFiles(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().front() == '.') return false;
  }
  return true;
}

TEST(FileTransferFaults, AWriteThatFailsMidwayLeavesTheOldTargetOrNoneAndTellsItsCode) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  struct Case {
    const char* what;
    int error;
    DWORD code;  // 0: not checked
  } const faults[] = {
      {"the disk is full", ENOSPC, 112},
      {"no permission to write", EACCES, 5},
      {"the file system is read-only", EROFS, 19},
      {"the disk fails", EIO, 0},
  };
  const std::string photo(3 << 20, 'p');
  for (const Case& c : faults) {
    for (const bool move : {false, true}) {
      for (const bool replace : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (move ? ", a move" : ", a copy") + (replace ? " replacing" : ""));
        const fs::path from = kelvo::test::MakeTempDir("fault-from");
        const fs::path to = move ? fs::path("/dev/shm") / ("kelvo-fault-" + std::to_string(::getpid()))
                                 : kelvo::test::MakeTempDir("fault-to");
        fs::create_directories(to);
        WriteFileBytes(from / "a.jpg", photo);
        if (replace) WriteFileBytes(to / "a.jpg", "old");
        CFileTransfer transfer(move, false, nullptr);
        transfer.SetTakenNameQuestion(
            [](const fs::path&, fs::path*, bool) { return static_cast<int>(kTakenReplace); });
        g_faultError = c.error;
        g_faultWrote = false;
        EXPECT_FALSE(transfer.Run({from / "a.jpg"}, {to / "a.jpg"}));
        g_faultError = 0;
        EXPECT_TRUE(g_faultWrote) << "the fault was never reached";
        ASSERT_EQ(transfer.Failures().size(), 1u);
        EXPECT_EQ(transfer.Failures()[0].error, c.error);
        if (c.code) EXPECT_EQ(transfer.Failures()[0].code, c.code);
        EXPECT_EQ(ReadFileBytes(from / "a.jpg"), photo) << "the source is whole";
        EXPECT_EQ(fs::exists(to / "a.jpg"), replace);
        if (replace) EXPECT_EQ(ReadFileBytes(to / "a.jpg"), "old");
        EXPECT_TRUE(NoHiddenFiles(to));
        fs::remove_all(from);
        fs::remove_all(to);
      }
    }
  }
}

TEST(FileTransferFaults, MissingSourcesAndTooLongNamesFailWithTheirCodesAndNothingIsCut) {
  const fs::path from = kelvo::test::MakeTempDir("codes-from");
  const fs::path to = kelvo::test::MakeTempDir("codes-to");
  WriteFileBytes(from / "a.jpg", "a");
  const std::string longest(NAME_MAX, 'n'), tooLong(NAME_MAX + 1, 'n');
  struct Case {
    const char* what;
    fs::path source, target;
    int error;
    DWORD code;
  } const cases[] = {
      {"a missing file", from / "gone.jpg", to / "gone.jpg", ENOENT, 2},
      {"a file of a missing folder", from / "gone" / "a.jpg", to / "a.jpg", ENOENT, 3},
      {"a target name longer than a name can be", from / "a.jpg", to / tooLong, ENAMETOOLONG, 206},
      {"a target path longer than a path can be", from / "a.jpg", to / std::string(PATH_MAX, 'x'), ENAMETOOLONG, 206},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFileTransfer transfer(false, false, nullptr);
    EXPECT_FALSE(transfer.Run({c.source}, {c.target}));
    ASSERT_EQ(transfer.Failures().size(), 1u);
    EXPECT_EQ(transfer.Failures()[0].error, c.error);
    EXPECT_EQ(transfer.Failures()[0].code, c.code);
    EXPECT_TRUE(fs::is_empty(to)) << "nothing arrived under another name";
  }
  // The longest name the system takes is a name a copy takes, and one that replaces the file
  // of that name too, though its hidden name is cut.
  const std::string accented = std::string(NAME_MAX - 6, 'n') + "\xc3\xa9.jpg";  // NAME_MAX bytes
  for (const std::string& name : {longest, accented}) {
    for (const char* bytes : {"a", "b"}) {
      WriteFileBytes(from / "a.jpg", bytes);
      CFileTransfer transfer(false, false, nullptr);
      transfer.SetTakenNameQuestion([](const fs::path&, fs::path*, bool) { return static_cast<int>(kTakenReplace); });
      EXPECT_TRUE(transfer.Run({from / "a.jpg"}, {to / name}));
      EXPECT_EQ(ReadFileBytes(to / name), bytes);
    }
  }
  EXPECT_TRUE(NoHiddenFiles(to));
}

}  // namespace

// How often a copy of 9 MB is written out to its disk by the flush mode, on the same disk and
// onto another; a failed write-out fails the file and leaves nothing.
TEST(FileTransferFaults, CopiesAreWrittenOutToTheDiskAsTheFlushModeSays) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  struct Case {
    int mode;
    bool oneDisk;
    int flushes;
  } const cases[] = {
      {0, true, 0},  {4, true, 0},  {3, true, 2},  {2, true, 1},  {1, true, 2},
      {3, false, 2}, {2, false, 0}, {1, false, 0}, {0, false, 0},
  };
  const std::string photo(9 << 20, 'p');
  const fs::path from = kelvo::test::MakeTempDir("flush-from");
  WriteFileBytes(from / "a.jpg", photo);
  const fs::path elsewhere = fs::path("/dev/shm") / ("kelvo-flush-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.oneDisk ? " on one disk" : " onto another"));
    const fs::path to = c.oneDisk ? kelvo::test::MakeTempDir("flush-to") : elsewhere;
    fs::create_directories(to);
    CFileTransfer transfer(false, false, nullptr);
    FileTransferOptions options;
    options.flushMode = c.mode;
    transfer.SetOptions(options);
    g_flushes = 0;
    EXPECT_TRUE(transfer.Run({from / "a.jpg"}, {to / "a.jpg"}));
    EXPECT_EQ(g_flushes, c.flushes);
    EXPECT_EQ(ReadFileBytes(to / "a.jpg"), photo);
    fs::remove_all(to);
  }
  const fs::path to = kelvo::test::MakeTempDir("flush-fails");
  CFileTransfer transfer(false, false, nullptr);
  FileTransferOptions options;
  options.flushMode = 3;
  transfer.SetOptions(options);
  g_flushError = EIO;
  EXPECT_FALSE(transfer.Run({from / "a.jpg"}, {to / "a.jpg"}));
  g_flushError = 0;
  ASSERT_EQ(transfer.Failures().size(), 1u);
  EXPECT_EQ(transfer.Failures()[0].error, EIO);
  EXPECT_FALSE(fs::exists(to / "a.jpg"));
  EXPECT_TRUE(NoHiddenFiles(to));
  fs::remove_all(to);
  fs::remove_all(from);
}

namespace {

// A move onto another file system whose first source cannot be deleted once it has arrived: it
// is tried three times and then asked about; whatever the answer, the copy stays and the source
// too until it can go.
TEST(FileTransferFaults, AMovedSourceThatCannotBeDeletedIsAskedAboutAndNothingIsLost) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  struct Case {
    const char* what;
    std::vector<int> answers;  // none: nobody is asked
    bool whole, aborted, keptA, movedB;
    int tries;
  } const cases[] = {
      {"nobody asked", {}, false, false, true, true, 3},
      {"Ignore", {kUnwritableIgnore}, false, false, true, true, 3},
      {"Retry, then Ignore", {kUnwritableRetry, kUnwritableIgnore}, false, false, true, true, 4},
      {"Retry once it can go", {kUnwritableRetry}, true, false, false, true, 3},
      {"Abort", {kUnwritableAbort}, false, true, true, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path from = kelvo::test::MakeTempDir("undeletable-from");
    const fs::path to = fs::path("/dev/shm") / ("kelvo-undeletable-" + std::to_string(::getpid()));
    fs::create_directories(to);
    WriteFileBytes(from / "a.jpg", "a");
    WriteFileBytes(from / "b.jpg", "b");
    CFileTransfer transfer(true, false, nullptr);
    std::vector<fs::path> asked;
    if (!c.answers.empty()) {
      transfer.SetUndeletableQuestion([&](const fs::path& source) {
        asked.push_back(source);
        const int answer = c.answers[asked.size() - 1];
        if (asked.size() == c.answers.size() && c.whole) g_undeletable.clear();  // it can go now
        return answer;
      });
    }
    g_undeletable = (from / "a.jpg").string();
    g_deleteTries = 0;
    EXPECT_EQ(transfer.Run({from / "a.jpg", from / "b.jpg"}, {to / "a.jpg", to / "b.jpg"}), c.whole);
    g_undeletable.clear();
    EXPECT_EQ(g_deleteTries, c.tries);
    EXPECT_EQ(asked, std::vector<fs::path>(c.answers.size(), from / "a.jpg"));
    EXPECT_EQ(transfer.Aborted(), c.aborted);
    EXPECT_EQ(ReadFileBytes(to / "a.jpg"), "a") << "the copy stays";
    EXPECT_EQ(fs::exists(from / "a.jpg"), c.keptA);
    EXPECT_EQ(fs::exists(to / "b.jpg"), c.movedB);
    EXPECT_NE(fs::exists(from / "b.jpg"), c.movedB);
    if (c.answers.empty()) {
      ASSERT_EQ(transfer.Failures().size(), 1u);
      EXPECT_EQ(transfer.Failures()[0].code, 5u);
    }
    fs::remove_all(from);
    fs::remove_all(to);
  }
}

class AskingMove : public OwnedDialogTest {
 protected:
  AskingMove() : OwnedDialogTest("Software\\KelvoAskingMoveTest", L"AskingMoveOwner") {}
};

// Presses the button on the message box once it shows, noting its text.
void AnswerMessageBoxWhenShown(int button, std::wstring* text) {
  kp::ui::null_host::WhenIdle([button, text] {
    const HWND shown = ::GetActiveWindow();
    if (!::GetDlgItem(shown, 0xFFFF)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return AnswerMessageBoxWhenShown(button, text);
    }
    wchar_t shownText[1024] = {};
    ::GetDlgItemTextW(shown, 0xFFFF, shownText, 1024);
    *text = shownText;
    ::PostMessageW(shown, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  });
}

TEST_F(AskingMove, AModalMoveTellsTheUserThatAnArrivedSourceCannotBeDeleted) {
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no tmpfs at /dev/shm";
  const fs::path from = kelvo::test::MakeTempDir("modal-undeletable-from");
  const fs::path to = fs::path("/dev/shm") / ("kelvo-modal-undeletable-" + std::to_string(::getpid()));
  fs::create_directories(to);
  WriteFileBytes(from / "a.jpg", "a");
  const std::wstring list = (from / "a.jpg").wstring() + L'\0';
  std::wstring text;
  AnswerMessageBoxWhenShown(IDIGNORE, &text);
  g_undeletable = (from / "a.jpg").string();
  EXPECT_FALSE(RunFileOperationModal(window_, to.wstring().c_str(), list.c_str(), FileOperationMove, FALSE, FALSE));
  g_undeletable.clear();
  std::wstring expected = Text(30507);
  expected.replace(expected.find(L"%s"), 2, (from / "a.jpg").wstring());
  EXPECT_EQ(text, expected);
  EXPECT_EQ(ReadFileBytes(to / "a.jpg"), "a");
  EXPECT_EQ(ReadFileBytes(from / "a.jpg"), "a");
  fs::remove_all(from);
  fs::remove_all(to);
}

}  // namespace
