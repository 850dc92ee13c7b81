// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/process.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/file_handles.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// These tests run the thread and process calls of the platform layer against real Linux threads
// and programs and compare the results with what the kernel reports. A command line goes through
// Start, which fills a Child with owned handles, and ExitCodeOf then waits for the end of the
// process. Where a test needs to see what the child received, the child writes it to a file or
// pipe, and a file is read back after the exit, when its content is final. The thread tests share
// a ThreadProbe with the new thread and hold that thread at an event until the checks on its
// running state are done.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// Owns both handles of a started process, so assigning a new Child closes the handles held before.
// A default Child holds null pointers, for which unique_ptr does not call the closer.
struct Child {
  OwnedHandle process;
  OwnedHandle thread;
  DWORD pid = 0;
};

// Starts a command line with CreateProcessW; FALSE leaves the last error to the caller.
bool Start(std::wstring command_line, Child& child, const wchar_t* directory = nullptr, void* environment = nullptr,
           DWORD flags = 0) {
  // The command line is taken by value because CreateProcessW wants a writable buffer; data()
  // hands it this private copy, and callers may pass literals.
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, flags, environment, directory, &startup,
                      &info))
    return false;
  // Reached only after a successful start, so a failed one leaves the caller's Child as it was.
  child = {OwnedHandle(info.hProcess), OwnedHandle(info.hThread), info.dwProcessId};
  return true;
}

// Waits without a time limit, then reads the code, so STILL_ACTIVE cannot be mistaken for a
// result. The checks are EXPECT because the ASSERT macros need a function returning void. An ended
// process stays signalled, so a second call gives the same code again.
DWORD ExitCodeOf(const Child& child) {
  EXPECT_EQ(WaitForSingleObject(child.process.get(), INFINITE), WAIT_OBJECT_0);
  // A start value no case expects, so a failed query cannot pass for a real exit code.
  DWORD code = 0xDEADBEEF;
  EXPECT_TRUE(GetExitCodeProcess(child.process.get(), &code));
  return code;
}

// Puts quotes around the path so blanks in it do not split the argument. Nothing is escaped: the
// path must hold no quote and must not end in a backslash.
std::wstring Quoted(const fs::path& path) { return L"\"" + kp::Utf8ToWide(path.string()) + L"\""; }

// The companion program the tests start. Its "args" mode writes the arguments after the file name
// to that file, each followed by a zero byte; "exit" and "terminate" end it with the given number.
fs::path Helper() { return kelvo::test::TestBinDir() / "kernel_helper"; }

// Shared by a test and the thread it starts. The thread writes id and nice, and the test reads
// them after waiting for the thread handle, so no lock is needed. The event is borrowed, and both
// it and the probe must outlive the thread.
struct ThreadProbe {
  DWORD id = 0;
  int nice = 0;
  HANDLE go = nullptr;
};

// Blocks on the event so that a test can inspect the thread or change its priority while it is
// certain to be alive.
DWORD WaitThenReturn42(LPVOID parameter) {
  auto* probe = static_cast<ThreadProbe*>(parameter);
  probe->id = GetCurrentThreadId();
  WaitForSingleObject(probe->go, INFINITE);
  // Read after the wait, so a priority set before the event is visible here. On Linux the nice
  // value belongs to the single thread, and its kernel id selects it.
  probe->nice = getpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()));
  return 42;
}

TEST(Threads, HandleIsSignalledWithTheExitCodeWhenTheThreadEnds) {
  // Manual reset and not yet set: the thread cannot get past its wait before SetEvent, which makes
  // the STILL_ACTIVE and WAIT_TIMEOUT checks below free of races.
  OwnedHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ThreadProbe probe{0, 0, go.get()};
  DWORD id = 0;
  OwnedHandle thread(CreateThread(nullptr, 0, WaitThenReturn42, &probe, 0, &id));
  ASSERT_TRUE(thread);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_TIMEOUT);

  SetEvent(go.get());
  // Waiting first makes both the exit code and the id written by the thread final before they are
  // compared.
  ASSERT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(probe.id, id);
  EXPECT_NE(id, GetCurrentThreadId());
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  // A lambda without captures converts to the plain function pointer CreateThread takes, so the
  // flag has to travel through the parameter.
  const LPTHREAD_START_ROUTINE run = [](LPVOID flag) -> DWORD {
    static_cast<std::atomic<bool>*>(flag)->store(true);
    return 0;
  };
  OwnedHandle thread(CreateThread(nullptr, 0, run, &ran, CREATE_SUSPENDED, nullptr));
  ASSERT_TRUE(thread);
  EXPECT_EQ(WaitForSingleObject(thread.get(), 0), WAIT_TIMEOUT);
  EXPECT_FALSE(ran.load());
  // ResumeThread returns the suspend count from before the call: 1 for a thread created suspended,
  // which now starts to run.
  EXPECT_EQ(ResumeThread(thread.get()), 1u);
  EXPECT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ran.load());
  // The count is already 0, and resuming a thread that has ended is no error.
  EXPECT_EQ(ResumeThread(thread.get()), 0u);
}

TEST(Threads, IdsAreTheKernelIds) {
  // WaitThenReturn42 depends on this equality when it passes GetCurrentThreadId to getpriority.
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(Threads, PrioritiesBecomeNiceValues) {
  // The expected values are relative to the nice value the test itself runs with, which need not
  // be 0.
  const int process_nice = getpriority(PRIO_PROCESS, 0);
  struct Case {
    int priority;
    int nice;
  };
  // LOWEST adds 10 and BELOW_NORMAL adds 5, capped at 19, the weakest nice value; IDLE is 19
  // whatever the base. From a base of 0 this gives 10, 5 and 19, from a base of 12 it gives 19, 17
  // and 19. The cases only lower the priority, which needs no privilege.
  const Case cases[] = {
      {THREAD_PRIORITY_LOWEST, std::min(process_nice + 10, 19)},
      {THREAD_PRIORITY_BELOW_NORMAL, std::min(process_nice + 5, 19)},
      {THREAD_PRIORITY_IDLE, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    OwnedHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ThreadProbe probe{0, 0, go.get()};
    OwnedHandle thread(CreateThread(nullptr, 0, WaitThenReturn42, &probe, 0, nullptr));
    // Set while the thread still waits for the event, so the nice value it reads afterwards must
    // show the change.
    ASSERT_TRUE(SetThreadPriority(thread.get(), c.priority));
    EXPECT_EQ(GetThreadPriority(thread.get()), c.priority);
    SetEvent(go.get());
    WaitForSingleObject(thread.get(), INFINITE);
    EXPECT_EQ(probe.nice, c.nice);
  }
}

TEST(Threads, RaisedPriorityIsAcceptedEvenWithoutPrivilege) {
  // A lower nice value may need a privilege the test lacks, so only the call's success and the
  // level read back are checked, not the nice value. The return value tells which step failed: 1
  // for setting, 2 for reading back.
  const LPTHREAD_START_ROUTINE raise = [](LPVOID) -> DWORD {
    if (!SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST)) return 1;
    return GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_HIGHEST ? 0 : 2;
  };
  OwnedHandle thread(CreateThread(nullptr, 0, raise, nullptr, 0, nullptr));
  WaitForSingleObject(thread.get(), INFINITE);
  DWORD code = 99;
  GetExitCodeThread(thread.get(), &code);
  EXPECT_EQ(code, 0u);

  SetLastError(0);
  // 7 is not an accepted level and is refused with an error, unlike a valid level that the kernel
  // may not grant.
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Processes, ChildExitCodeReachesBothHandles) {
  struct Case {
    const wchar_t* command_line;
    DWORD exit_code;
  };
  // The third case ends by signal 9, which is reported the way a shell does it, as 128 + 9 = 137.
  const Case cases[] = {
      {L"/bin/sh -c \"exit 7\"", 7},
      {L"sh -c \"exit 0\"", 0},  // found in PATH
      {L"/bin/sh -c \"kill -9 $$\"", 128 + 9},
      {L"kernel_helper exit 3", 3},  // found beside the running program
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kp::WideToUtf8(c.command_line));
    Child child;
    ASSERT_TRUE(Start(c.command_line, child)) << GetLastError();
    EXPECT_GT(child.pid, 0u);
    EXPECT_EQ(ExitCodeOf(child), c.exit_code);
    // A zero timeout is enough: once the process handle is signalled, the handle of its first
    // thread must be signalled too, with the same code.
    EXPECT_EQ(WaitForSingleObject(child.thread.get(), 0), WAIT_OBJECT_0);
    DWORD thread_code = 0;
    EXPECT_TRUE(GetExitCodeThread(child.thread.get(), &thread_code));
    EXPECT_EQ(thread_code, c.exit_code);
  }
}

TEST(Processes, CommandLineIsSplitByTheWindowsRules) {
  struct Case {
    const wchar_t* arguments;
    std::vector<std::string> expected;
  };
  // Backslashes count only before a quote. Three and a quote give one backslash and a literal
  // quote, so a\\\"b becomes a\"b; four and a quote give two backslashes and open a quoted part.
  // Elsewhere they stay as they are. A doubled quote inside a quoted part is a literal quote and
  // the part goes on, so a"b"" c d is the single argument ab" c d.
  const Case cases[] = {
      {LR"(a b  c)", {"a", "b", "c"}},
      {L"a\tb", {"a", "b"}},
      {LR"("a b c" d e)", {"a b c", "d", "e"}},
      {LR"("ab\"c" "\\" d)", {"ab\"c", "\\", "d"}},
      {LR"(a\\\b d"e f"g h)", {R"(a\\\b)", "de fg", "h"}},
      {LR"(a\\\"b c d)", {R"(a\"b)", "c", "d"}},
      {LR"(a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
      {LR"(a"b"" c d)", {"ab\" c d"}},
      {LR"("" x)", {"", "x"}},
      {LR"("unterminated arg)", {"unterminated arg"}},
      {L"caf\u00e9", {"caf\xc3\xa9"}},
  };
  const fs::path folder = kelvo::test::MakeTempDir("args");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kp::WideToUtf8(c.arguments));
    const fs::path out = folder / "args.bin";
    Child child;
    ASSERT_TRUE(Start(Quoted(Helper()) + L" args " + Quoted(out) + L" " + c.arguments, child));
    ASSERT_EQ(ExitCodeOf(child), 0u);
    std::string expected;
    // The zero byte after each argument keeps the borders visible: an empty argument followed by x
    // is written as two zero bytes around the x.
    for (const std::string& argument : c.expected) expected += argument + '\0';
    EXPECT_EQ(kelvo::test::ReadFileBytes(out), expected);
  }
}

// Arguments given as they stand reach the child unchanged, whatever blanks, quotes or
// backslashes they hold; the split of a command line is the one CreateProcessW makes.
TEST(Processes, ArgumentsGivenAsTheyStandAreNotSplitAgain) {
  // The folder name holds a blank, so the output path would also be torn apart if the arguments
  // were split again.
  const fs::path folder = kelvo::test::MakeTempDir("given args");
  const fs::path out = folder / "args.bin";
  // An inner quote, a final backslash, an empty argument, a tab-free mix of blank, backslash and
  // quote, and a non-ASCII letter: values that a joined command line would need escaping for.
  const std::vector<std::string> given = {R"(a "b" c\)", "", "x y\\\"", "caf\xc3\xa9"};
  std::vector<std::string> arguments = {Helper().string(), "args", out.string()};
  arguments.insert(arguments.end(), given.begin(), given.end());
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(kp::CreateProcessFromArguments(arguments, &info));
  Child child{OwnedHandle(info.hProcess), OwnedHandle(info.hThread), info.dwProcessId};
  ASSERT_EQ(ExitCodeOf(child), 0u);
  std::string expected;
  for (const std::string& argument : given) expected += argument + '\0';
  EXPECT_EQ(kelvo::test::ReadFileBytes(out), expected);

  EXPECT_EQ(kp::SplitCommandLine(R"("my editor" --wav  "a b")"), (std::vector<std::string>{"my editor", "--wav", "a b"}));
  // With no arguments there is no program name to start.
  EXPECT_FALSE(kp::CreateProcessFromArguments({}, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(kp::CreateProcessFromArguments({(folder / "missing").string()}, &info));
}

TEST(Processes, ADetachedProgramGetsTheNullDeviceAndNoOtherFileOfItsStarter) {
  const fs::path work = kelvo::test::MakeTempDir("detached");
  const int inherited = open("/dev/zero", O_RDONLY);  // open across exec unless the start closes it
  // Numbers 0 to 2 are the standard files, which the start replaces, so the descriptor must lie
  // above them for the "closed" check to mean anything.
  ASSERT_GE(inherited, 3);
  // $$ stays the shell's own id, so readlink looks at the shell's files and not at its own.
  // Standard output is redirected to out.txt and therefore not probed. That relative name,
  // together with pwd, shows that the working folder was applied.
  const std::string script = "{ readlink /proc/$$/fd/0; readlink /proc/$$/fd/2; [ -e /proc/$$/fd/" +
                             std::to_string(inherited) + " ] && echo open || echo closed; pwd; } > out.txt";
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(kp::CreateDetachedProcess({"/bin/sh", "-c", script}, work.string(), &info));
  Child child{OwnedHandle(info.hProcess), OwnedHandle(info.hThread), info.dwProcessId};
  ASSERT_EQ(ExitCodeOf(child), 0u);
  close(inherited);
  EXPECT_EQ(kelvo::test::ReadFileBytes(work / "out.txt"), "/dev/null\n/dev/null\nclosed\n" + work.string() + "\n");
  EXPECT_FALSE(kp::CreateDetachedProcess({}, work.string(), &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Processes, ProgramPathMayHoldSpacesAndRunsInTheGivenFolder) {
  const fs::path programs = kelvo::test::MakeTempDir("folder with space");
  const fs::path work = kelvo::test::MakeTempDir("work");
  fs::copy_file(Helper(), programs / "kernel_helper");
  Child child;
  const std::wstring directory = kp::Utf8ToWide(work.string());
  // out.bin is relative, so finding it in the work folder shows that the directory argument took
  // effect and that the program's own folder was not used.
  ASSERT_TRUE(Start(Quoted(programs / "kernel_helper") + L" args out.bin one", child, directory.c_str()));
  ASSERT_EQ(ExitCodeOf(child), 0u);
  // The explicit length keeps the zero byte, at which the plain string constructor would stop.
  EXPECT_EQ(kelvo::test::ReadFileBytes(work / "out.bin"), std::string("one\0", 4));
}

TEST(Processes, EnvironmentBlockReplacesTheEnvironment) {
  // The compiler's own terminator follows the written one, and the two zeros in a row end the
  // block.
  wchar_t wide_block[] = L"CODE=42\0OTHER=1\0";
  Child child;
  // The flag marks the block as wide text. The shell expands $CODE from its environment, so the
  // exit code shows which value arrived.
  ASSERT_TRUE(Start(L"/bin/sh -c \"exit $CODE\"", child, nullptr, wide_block, CREATE_UNICODE_ENVIRONMENT));
  EXPECT_EQ(ExitCodeOf(child), 42u);

  char narrow_block[] = "CODE=9\0";
  char command_line[] = "/bin/sh -c \"exit $CODE\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // Without the Unicode flag the block is read as narrow text.
  ASSERT_TRUE(CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, 0, narrow_block, nullptr, &startup, &info));
  child = {OwnedHandle(info.hProcess), OwnedHandle(info.hThread), info.dwProcessId};
  EXPECT_EQ(ExitCodeOf(child), 9u);
}

// Reads a pipe until every writer has closed it.
std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[256];
  // read gives 0 at the end and a negative value on error, and both end the loop. The descriptor
  // must be blocking, or an empty pipe whose writer is still open would look like an error and cut
  // the text short.
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

TEST(Processes, StandardHandlesBecomeTheChildsStandardFiles) {
  struct Case {
    const char* what;
    BOOL inherit;
    bool give_input;
    std::string expected_output;
    std::string expected_error;
  };
  const Case cases[] = {
      {"input file, output pipe, error file", TRUE, true, "from the file\n", "to stderr\n"},
      {"no input handle reads the null device", TRUE, false, "", "to stderr\n"},
      {"handles not inherited: null device throughout", FALSE, true, "", ""},
  };
  const fs::path folder = kelvo::test::MakeTempDir("stdhandles");
  const fs::path input = folder / "input.txt", errors = folder / "errors.txt", fifo = folder / "out.fifo";
  kelvo::test::WriteFileBytes(input, "from the file\n");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opening a fifo for reading normally blocks until a writer comes, and this same thread opens
    // the writer later, hence O_NONBLOCK. O_CLOEXEC keeps the reading end out of the child.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Blocking mode again, so that ReadToEnd waits for the child's output.
    ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
    const auto open_file = [](const fs::path& path, DWORD access, DWORD disposition) {
      return OwnedHandle(CreateFileW(kp::Utf8ToWide(path.string()).c_str(), access, FILE_SHARE_READ, nullptr,
                                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    const OwnedHandle in = open_file(input, GENERIC_READ, OPEN_EXISTING);
    OwnedHandle out = open_file(fifo, GENERIC_WRITE, OPEN_EXISTING);
    // CREATE_ALWAYS empties the file for each case; otherwise the last case would find the error
    // text of the one before.
    const OwnedHandle err = open_file(errors, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_TRUE(in.get() != INVALID_HANDLE_VALUE && out.get() != INVALID_HANDLE_VALUE &&
                err.get() != INVALID_HANDLE_VALUE);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    // With a null input handle cat reads the null device and ends at once, so the expected output
    // is empty.
    startup.hStdInput = c.give_input ? in.get() : nullptr;
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    std::wstring command_line = L"/bin/sh -c \"cat; echo to stderr >&2\"";
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, c.inherit, 0, nullptr, nullptr,
                               &startup, &info));
    const Child child{OwnedHandle(info.hProcess), OwnedHandle(info.hThread), info.dwProcessId};
    out.reset();  // the child now holds the pipe's only writing end
    // In the case without inheritance the child has no copy of the writing end, so the reset above
    // closed the last one and this returns an empty text.
    EXPECT_EQ(ReadToEnd(reader), c.expected_output);
    close(reader);
    EXPECT_EQ(ExitCodeOf(child), 0u);
    EXPECT_EQ(kelvo::test::ReadFileBytes(errors), c.expected_error);
  }

  // A handle that is not a file cannot be a standard file.
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = event;
  std::wstring command_line = L"/bin/true";
  PROCESS_INFORMATION info = {};
  SetLastError(0);
  // Inheritance is on, because the handles are not used without it, as the last case above shows.
  EXPECT_FALSE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(event);
}

TEST(Processes, ProgramsThatCannotStartFailWithTheMappedError) {
  const fs::path folder = kelvo::test::MakeTempDir("bad");
  kelvo::test::WriteFileBytes(folder / "plain.txt", "not a program\n");
  // Made executable below, so the permission check passes and the start fails on the content,
  // unlike plain.txt, which fails on the permission.
  kelvo::test::WriteFileBytes(folder / "garbage", std::string(64, '\x7f'));
  chmod((folder / "garbage").c_str(), 0755);
  struct Case {
    const char* what;
    std::wstring command_line;
    const wchar_t* directory;
    DWORD flags;
    DWORD error;
  };
  // Each row stops at a different obstacle. A command line of blanks names no program, and
  // CREATE_SUSPENDED, which CreateThread accepts, is refused for processes.
  const Case cases[] = {
      {"missing path", L"/nonexistent/kelvo-program", nullptr, 0, ERROR_FILE_NOT_FOUND},
      {"name not in PATH", L"kelvo-no-such-program x", nullptr, 0, ERROR_FILE_NOT_FOUND},
      {"not executable", Quoted(folder / "plain.txt"), nullptr, 0, ERROR_ACCESS_DENIED},
      {"not a program", Quoted(folder / "garbage"), nullptr, 0, ERROR_BAD_FORMAT},
      {"missing folder", L"/bin/true", L"/nonexistent/folder", 0, ERROR_PATH_NOT_FOUND},
      {"empty command line", L"  ", nullptr, 0, ERROR_INVALID_PARAMETER},
      {"suspended", L"/bin/true", nullptr, CREATE_SUSPENDED, ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child;
    // Cleared so that an error left by the previous case cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(Start(c.command_line, child, c.directory, nullptr, c.flags));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(Processes, TerminateProcessKillsAChildWithTheGivenCode) {
  Child child;
  ASSERT_TRUE(Start(L"/bin/sleep 1000", child));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(child.process.get(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(child.process.get(), 0), WAIT_TIMEOUT);

  ASSERT_TRUE(TerminateProcess(child.process.get(), 5));
  EXPECT_EQ(ExitCodeOf(child), 5u);
  SetLastError(0);
  // The process has already ended, as ExitCodeOf waited for it, so a second termination is denied
  // and the first code, 5, stays.
  EXPECT_FALSE(TerminateProcess(child.process.get(), 6));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ExitCodeOf(child), 5u);
}

TEST(Processes, ExitProcessAndSelfTerminationGiveTheExitStatus) {
  struct Case {
    const wchar_t* arguments;
    DWORD status;
  };
  // An exit status keeps the low 8 bits of the code: 0xFFFFFFFF and 0x1FF both become 255, and 256
  // becomes 0.
  const Case cases[] = {
      {L"exit 3", 3},
      {L"exit 0xFFFFFFFF", 255},  // ExitProcess(-1)
      {L"exit 256", 0},
      {L"terminate 5", 5},
      {L"terminate 0x1FF", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kp::WideToUtf8(c.arguments));
    Child child;
    ASSERT_TRUE(Start(Quoted(Helper()) + L" " + c.arguments, child));
    EXPECT_EQ(ExitCodeOf(child), c.status);
  }
}

}  // namespace
