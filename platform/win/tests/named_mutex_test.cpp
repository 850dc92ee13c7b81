// SPDX-License-Identifier: GPL-3.0-or-later
// Named mutexes within one process and between processes. The second process is the
// kernel_helper program, which sees the same runtime folder through the environment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/win/errors.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Lets unique_ptr close handles. It skips null, which is what a failed CreateMutexW or OpenMutexW
// answers.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The same name in both character types. The tests mix them freely, so the narrow and wide calls
// must reach one object.
constexpr char kName[] = "Global\\kelvo-test-mutex";
constexpr wchar_t kWideName[] = L"Global\\kelvo-test-mutex";

fs::path Helper() { return kelvo::test::TestBinDir() / "kernel_helper"; }

// Runs the helper to its end and answers its exit status.
int RunHelper(const std::vector<std::string>& arguments) {
  // By the results the tests expect, "mutex-exists" answers 1 for a mutex that exists and 0
  // otherwise; "mutex-try" answers 0 when it got the mutex, 1 on a timeout and 2 when it was
  // abandoned.
  return kelvo::test::RunProgram(Helper(), arguments).exit_code;
}

// A pipe whose one end a child inherits; the end this process keeps is closed on exec.
struct Pipe {
  // A value of -1 marks an end as closed.
  int ours = -1;
  int theirs = -1;

  // `child_writes`: the child gets the write end, else the read end.
  explicit Pipe(bool child_writes) {
    int fds[2];
    // Both ends start as closed on exec, and only the child's end is opened up again below. If the
    // child also inherited our end of the "done" pipe, it would hold a write end itself and would
    // not see the pipe close.
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ours = child_writes ? fds[0] : fds[1];
    theirs = child_writes ? fds[1] : fds[0];
    fcntl(theirs, F_SETFD, 0);
  }
  ~Pipe() {
    CloseOurs();
    CloseTheirs();
  }
  void CloseOurs() {
    if (ours >= 0) close(ours);
    // Reset so that the destructor does not close the number again, which by then may belong to
    // another file.
    ours = -1;
  }
  void CloseTheirs() {
    if (theirs >= 0) close(theirs);
    theirs = -1;
  }
};

// The helper in "mutex-hold" mode: it takes the mutex, says so, and holds it until its
// "done" pipe is closed.
class Holder {
 public:
  Holder() {
    // Descriptor numbers go on the command line as text. They mean the same in the helper because
    // an inherited descriptor keeps its number.
    const std::wstring command_line = L"\"" + kp::Utf8ToWide(Helper().string()) + L"\" mutex-hold " + kWideName +
                                      L" " + std::to_wstring(ready_.theirs) + L" " + std::to_wstring(done_.theirs);
    // CreateProcessW takes the command line as a writable buffer, so it gets a copy of its own.
    std::wstring buffer = command_line;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    started_ = CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
    // The helper has its own copies now. If this process kept the write end of the "ready" pipe, a
    // helper that died early would leave WaitUntilHeld blocked, because the pipe would not reach
    // its end.
    ready_.CloseTheirs();
    done_.CloseTheirs();
    process_.reset(info.hProcess);
    CloseHandle(info.hThread);
  }

  // The helper's report once it holds the mutex: '0', 'a' (abandoned), or nothing when it failed.
  std::optional<char> WaitUntilHeld() {
    char mark = 0;
    // Blocks until the helper writes its mark or its end of the pipe closes. A closed pipe reads 0
    // bytes and so counts as a failure.
    if (!started_ || read(ready_.ours, &mark, 1) != 1) return std::nullopt;
    return mark;
  }
  void Release() { done_.CloseOurs(); }
  void Kill() { TerminateProcess(process_.get(), 9); }
  // Waits without a limit, so call Release or Kill first: the helper does not end while its "done"
  // pipe is open.
  DWORD ExitCode() {
    WaitForSingleObject(process_.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
  }

 private:
  Pipe ready_{true};
  // Closed by its destructor as well, so a test that stops at a failed assertion still lets the
  // helper go.
  Pipe done_{false};
  bool started_ = false;
  OwnedHandle process_;
};

TEST(NamedMutexes, OneObjectPerNameIsRecursiveForItsOwner) {
  // A leftover error, which a fresh creation must replace with ERROR_SUCCESS. Callers tell a new
  // mutex from an existing one by this value.
  SetLastError(ERROR_ACCESS_DENIED);
  OwnedHandle first(CreateMutexW(nullptr, TRUE, kWideName));
  ASSERT_TRUE(first);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Asking for ownership has no effect on a mutex that exists, so the count stays at 1. The wait
  // below raises it to 2, and two releases, through either handle, bring it to 0.
  OwnedHandle second(CreateMutexA(nullptr, TRUE, kName));
  ASSERT_TRUE(second);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(second.get(), 0), WAIT_OBJECT_0) << "the owner takes it again";

  // Needs a thread of its own, since the owning thread would be let in again. It is repeated after
  // the first release, when a count of 1 still keeps others out.
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_TIMEOUT); }).join();
  EXPECT_TRUE(ReleaseMutex(first.get()));
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_TIMEOUT); }).join();
  EXPECT_TRUE(ReleaseMutex(second.get()));
  SetLastError(0);
  // A third release finds no owner, which also shows that the second creation added no count.
  EXPECT_FALSE(ReleaseMutex(first.get()));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  std::thread([&] {
    EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(first.get()));
  }).join();
}

TEST(NamedMutexes, LockFileLiesInThePrivateRuntimeFolder) {
  // Slashes, backslash, space and percent sign are written as % and two hex digits in the file
  // name. A slash left as it is would point into another folder.
  OwnedHandle mutex(CreateMutexW(nullptr, FALSE, L"a/b\\c %"));
  ASSERT_TRUE(mutex);
  const fs::path folder = fs::path(getenv("XDG_RUNTIME_DIR")) / "kelvo";
  struct stat info = {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_regular_file(folder / "mutex-a%2Fb%5Cc%20%25"));
}

TEST(NamedMutexes, WithoutRuntimeFolderTheTemporaryFolderServes) {
  // Copied into a string because the pointer from getenv need not stay valid once the variable is
  // removed.
  const std::string runtime = getenv("XDG_RUNTIME_DIR");
  unsetenv("XDG_RUNTIME_DIR");
  OwnedHandle mutex(CreateMutexW(nullptr, FALSE, L"fallback"));
  // Put back before the first assertion, so a failure here does not leave later tests without
  // their runtime folder.
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ASSERT_TRUE(mutex);
  const fs::path folder = fs::path(getenv("TMPDIR")) / ("kelvo-" + std::to_string(geteuid()));
  struct stat info = {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_regular_file(folder / "mutex-fallback"));
}

TEST(NamedMutexes, OpenFindsOnlyExistingMutexes) {
  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"kelvo-not-yet"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Created as owned, so the release through the opened handle can succeed only if both handles
  // reach the same mutex.
  OwnedHandle created(CreateMutexW(nullptr, TRUE, L"kelvo-not-yet"));
  OwnedHandle opened(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"kelvo-not-yet"));
  ASSERT_TRUE(opened);
  EXPECT_TRUE(ReleaseMutex(opened.get())) << "the same object";

  // Events and mutexes share their names. A name taken by another kind of object gives
  // ERROR_INVALID_HANDLE, not ERROR_FILE_NOT_FOUND.
  OwnedHandle event(CreateEventW(nullptr, TRUE, FALSE, L"kelvo-an-event"));
  SetLastError(0);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"kelvo-an-event"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(NamedMutexes, ExistenceIsSeenByOtherProcesses) {
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, kName));
  EXPECT_EQ(RunHelper({"mutex-exists", kName}), 1);
  // Closes the last handle. The name must then be free for other processes too, whatever remains
  // on disk.
  mutex.reset();
  EXPECT_EQ(RunHelper({"mutex-exists", kName}), 0);
}

TEST(NamedMutexes, OtherProcessWaitsUntilTheOwnerReleases) {
  OwnedHandle mutex(CreateMutexA(nullptr, TRUE, kName));
  ASSERT_TRUE(mutex);
  EXPECT_EQ(RunHelper({"mutex-try", kName, "0"}), 1);
  EXPECT_EQ(RunHelper({"mutex-try", kName, "50"}), 1);
  ASSERT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(RunHelper({"mutex-try", kName, "0"}), 0);
}

TEST(NamedMutexes, HolderInAnotherProcessExcludesUntilItReleases) {
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, kName));
  Holder holder;
  ASSERT_EQ(holder.WaitUntilHeld(), '0');
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_TIMEOUT);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 50), WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));

  // Releases from another thread, so the release can arrive while this one is already waiting. The
  // wait has a limit of a minute, so a missed release fails the test and does not hang it.
  std::thread releaser([&] { holder.Release(); });
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 60000), WAIT_OBJECT_0);
  releaser.join();
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(holder.ExitCode(), 0u);
}

TEST(NamedMutexes, KilledHolderLeavesTheMutexAbandoned) {
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, kName));
  Holder holder;
  ASSERT_EQ(holder.WaitUntilHeld(), '0');
  holder.Kill();
  // Also waits for the process to be gone, so the wait that follows meets a dead owner and not one
  // still ending.
  EXPECT_EQ(holder.ExitCode(), 9u);
  // WAIT_ABANDONED still hands over ownership, so the mutex has to be released like any other.
  EXPECT_EQ(WaitForSingleObject(mutex.get(), INFINITE), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  EXPECT_EQ(RunHelper({"mutex-try", kName, "0"}), 0) << "abandonment is reported once";
}

TEST(NamedMutexes, ThreadThatEndsHoldingTheMutexAbandonsItForOtherProcesses) {
  OwnedHandle mutex(CreateMutexA(nullptr, FALSE, kName));
  // The thread ends without a release, while its process lives on. Abandonment must therefore be
  // noticed per thread.
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); }).join();
  EXPECT_EQ(RunHelper({"mutex-try", kName, "0"}), 2);
  // The helper has already received the report of abandonment, so this process gets an ordinary
  // WAIT_OBJECT_0.
  EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

}  // namespace
