// SPDX-License-Identifier: GPL-3.0-or-later
// One child program started hidden, from a path or from the suite's program folder, that the
// caller can test for still running or let go. The child keeps running when the object goes.
#pragma once

#include <string>

#include "platform/win/process.h"
#include "platform/win/types.h"

class CProcess {
 public:
  // The program is a file name in the program folder.
  static constexpr DWORD kProgramInFolder = 0x100;
  // The working folder is the program folder.
  static constexpr DWORD kWorkInFolder = 0x200;
  // That folder is the one of the helper programs of the other build.
  static constexpr DWORD kHelperFolder = 0x400;

  CProcess() = default;
  virtual ~CProcess();
  CProcess(const CProcess&) = delete;
  CProcess& operator=(const CProcess&) = delete;

  // S_OK; E_UNEXPECTED while the child started earlier still runs; E_FAIL when the program
  // cannot be started (no child is held then).
  HRESULT Start();
  BOOL IsRunning() const;
  // Closes the handles without waiting; the child goes on.
  void Detach();
  // The program's path and the command line that Start uses.
  std::wstring ProgramPath() const;
  std::wstring CommandLine() const;

  DWORD dwFlags = 0;
  std::wstring strWorkingFolder;
  std::wstring strProgram;
  std::wstring strArguments;
  PROCESS_INFORMATION processInfo{};

 private:
  std::wstring ProgramFolder() const;
};
