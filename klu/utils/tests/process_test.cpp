// SPDX-License-Identifier: GPL-3.0-or-later
// Child programs: the path and command line built from the program folder, a real child run
// to its exit status, a second start refused while the first runs, letting a child go, and a
// program that cannot be started.
#include "klu/utils/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "klu/utils/path_helpers.h"
#include "platform/com/hresult.h"
#include "platform/win/file_handles.h"
#include "platform/win/sync.h"

namespace {

TEST(Process, AProgramOfTheProgramFolderGetsItsQuotedPathAndOneBlank) {
  CProcess process;
  process.strProgram = L"tool.exe";
  process.dwFlags = CProcess::kProgramInFolder;
  wchar_t folder[MAX_PATH] = {};
  GetProgramFolder(folder);
  EXPECT_EQ(std::wstring(folder) + L"/tool.exe", process.ProgramPath());
  // The quotes keep a folder with blanks in its name together as one argument. The blank after
  // them is there even when no arguments follow.
  EXPECT_EQ(L"\"" + std::wstring(folder) + L"/tool.exe\" ", process.CommandLine());
  EXPECT_EQ(E_FAIL, process.Start()) << "no such program";
  // A failed start leaves no handle and no process id, so there is nothing to wait for or to
  // close.
  EXPECT_EQ(nullptr, process.processInfo.hProcess);
  EXPECT_EQ(0u, process.processInfo.dwProcessId);
}

TEST(Process, AChildRunsToItsEndAndASecondStartWaitsForIt) {
  CProcess process;
  process.strProgram = L"/bin/sh";
  // The quotes make the whole script one argument for -c. The sleep keeps the child alive long
  // enough for the second Start to meet it.
  process.strArguments = L"-c \"sleep 0.3; exit 3\"";
  ASSERT_EQ(S_OK, process.Start());
  EXPECT_TRUE(process.IsRunning());
  EXPECT_EQ(E_UNEXPECTED, process.Start()) << "the first child still runs";
  const HANDLE child = process.processInfo.hProcess;
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child, 10000));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(child, &code));
  EXPECT_EQ(3u, code);
  // Start goes by the same state: once the child has ended, the object can be used for another
  // one.
  EXPECT_FALSE(process.IsRunning());

  process.strArguments = L"-c \"sleep 0.3\"";
  ASSERT_EQ(S_OK, process.Start()) << "the first one has ended";
  process.Detach();
  // After Detach the object no longer follows the child, so it answers FALSE although the child
  // may still be sleeping.
  EXPECT_FALSE(process.IsRunning()) << "let go";
  EXPECT_EQ(nullptr, process.processInfo.hProcess);
}

}  // namespace

namespace {

// Everything a pipe's read end gives until its end.
std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

// The script is put between double quotes and so must not contain any itself. At least one of the
// output and error pipes has to be among the flags, or there is no stream to read.
std::string RunWithPipes(DWORD flags, const std::wstring& script, const std::string& input = {}) {
  CProcess process;
  process.strProgram = L"/bin/sh";
  process.strArguments = L"-c \"" + script + L"\"";
  process.dwFlags = flags;
  EXPECT_EQ(S_OK, process.Start());
  if (flags & CProcess::kPipeInput) {
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(process.hStdInput, input.data(), static_cast<DWORD>(input.size()), &written, nullptr));
    // Closing the input gives the child its end of file. Without it tr would wait for more, its
    // output would never end, and ReadAll would not return.
    CloseHandle(process.hStdInput);
  }
  const HANDLE reader = (flags & CProcess::kPipeOutput) ? process.hStdOutput : process.hStdError;
  std::string text = ReadAll(reader);
  CloseHandle(reader);
  if (flags & CProcess::kPipeOutput && flags & CProcess::kPipeError) CloseHandle(process.hStdError);
  // The wait comes after the reading. A child that writes 3000000 bytes blocks once the pipe is
  // full, so waiting first would run into the time limit.
  WaitForSingleObject(process.processInfo.hProcess, 10000);
  return text;
}

TEST(Process, PipesCarryTheChildsStreamsToTheirEnd) {
  struct Case {
    const char* what;
    DWORD flags;
    const wchar_t* script;
    std::string input, expected;
  } cases[] = {
      {"output", CProcess::kPipeOutput, L"printf out; printf err >&2", "", "out"},
      {"error", CProcess::kPipeError, L"printf out; printf err >&2", "", "err"},
      {"input to output", CProcess::kPipeInput | CProcess::kPipeOutput, L"tr a-z A-Z", "photo\n", "PHOTO\n"},
      {"more than a pipe holds", CProcess::kPipeOutput, L"head -c 3000000 /dev/zero", "", std::string(3000000, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, RunWithPipes(c.flags, c.script, c.input));
  }
}

TEST(Process, AGivenHandleBecomesTheChildsOutputAndStaysTheCallers) {
  const std::wstring path = (std::filesystem::temp_directory_path() / "child-output.txt").wstring();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CProcess process;
  process.strProgram = L"/bin/sh";
  process.strArguments = L"-c \"printf given\"";
  process.dwFlags = CProcess::kGivenOutput;
  process.hStdOutput = file;
  ASSERT_EQ(S_OK, process.Start());
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.processInfo.hProcess, 10000));
  EXPECT_EQ(file, process.hStdOutput);
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file, &size)) << "the caller's handle is still open";
  // "given" has five characters, so the size shows that the child wrote into the caller's file.
  EXPECT_EQ(5, size.QuadPart);
  CloseHandle(file);
}

TEST(Process, TheChildGetsNoDescriptorButTheStandardThree) {
  // A descriptor left inheritable by some library must not reach the child.
  const int stray = open("/dev/null", O_RDONLY);
  ASSERT_GE(stray, 3);
  // $$ is expanded by the child shell to its own process id, so the listing shows the process that
  // Start made. The stray descriptor would appear as a further line.
  EXPECT_EQ("0\n1\n2\n", RunWithPipes(CProcess::kPipeOutput, L"ls /proc/$$/fd"));
  close(stray);
}

TEST(Process, ASuspendedStartFailsWithoutAChild) {
  CProcess process;
  process.strProgram = L"/bin/true";
  process.dwFlags = CProcess::kSuspended;
  // The program exists, so the failure comes from the flag and not from a missing file.
  EXPECT_EQ(E_FAIL, process.Start());
  EXPECT_EQ(nullptr, process.processInfo.hProcess);
}

}  // namespace
