// SPDX-License-Identifier: GPL-3.0-or-later
// Child programs: the path and command line built from the program folder, a real child run
// to its exit status, a second start refused while the first runs, letting a child go, and a
// program that cannot be started.
#include "klu/utils/process.h"

#include <gtest/gtest.h>

#include "klu/utils/path_helpers.h"
#include "platform/com/hresult.h"
#include "platform/win/sync.h"

namespace {

TEST(Process, AProgramOfTheProgramFolderGetsItsQuotedPathAndOneBlank) {
  CProcess process;
  process.strProgram = L"tool.exe";
  process.dwFlags = CProcess::kProgramInFolder;
  wchar_t folder[MAX_PATH] = {}, helpers[MAX_PATH] = {};
  GetProgramFolder(folder, FALSE);
  GetProgramFolder(helpers, TRUE);
  EXPECT_EQ(std::wstring(folder) + L"/tool.exe", process.ProgramPath());
  EXPECT_EQ(L"\"" + std::wstring(folder) + L"/tool.exe\" ", process.CommandLine());
  process.dwFlags |= CProcess::kHelperFolder;
  EXPECT_EQ(std::wstring(helpers) + L"/tool.exe", process.ProgramPath());
  EXPECT_EQ(E_FAIL, process.Start()) << "no such program";
  EXPECT_EQ(nullptr, process.processInfo.hProcess);
  EXPECT_EQ(0u, process.processInfo.dwProcessId);
}

TEST(Process, AChildRunsToItsEndAndASecondStartWaitsForIt) {
  CProcess process;
  process.strProgram = L"/bin/sh";
  process.strArguments = L"-c \"sleep 0.3; exit 3\"";
  ASSERT_EQ(S_OK, process.Start());
  EXPECT_TRUE(process.IsRunning());
  EXPECT_EQ(E_UNEXPECTED, process.Start()) << "the first child still runs";
  const HANDLE child = process.processInfo.hProcess;
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child, 10000));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(child, &code));
  EXPECT_EQ(3u, code);
  EXPECT_FALSE(process.IsRunning());

  process.strArguments = L"-c \"sleep 0.3\"";
  ASSERT_EQ(S_OK, process.Start()) << "the first one has ended";
  process.Detach();
  EXPECT_FALSE(process.IsRunning()) << "let go";
  EXPECT_EQ(nullptr, process.processInfo.hProcess);
}

}  // namespace
