// SPDX-License-Identifier: GPL-3.0-or-later
// One child program started hidden, from a path or from the suite's program folder, with
// optional pipes or given handles for its standard streams, that the caller can test for
// still running or let go. The child keeps running when the object goes.
#pragma once

#include <string>

#include "platform/win/process.h"
#include "platform/win/types.h"

class CProcess {
 public:
  // A pipe for the child's standard input, output or error; the parent keeps the other end in
  // hStdInput, hStdOutput or hStdError (the caller closes it).
  static constexpr DWORD kPipeInput = 0x1;
  static constexpr DWORD kPipeOutput = 0x2;
  static constexpr DWORD kPipeError = 0x4;
  // The child gets the handle stored in hStdInput, hStdOutput or hStdError.
  static constexpr DWORD kGivenInput = 0x10;
  static constexpr DWORD kGivenOutput = 0x20;
  static constexpr DWORD kGivenError = 0x40;
  // The program is a file name in the program folder.
  static constexpr DWORD kProgramInFolder = 0x100;
  // The working folder is the program folder.
  static constexpr DWORD kWorkInFolder = 0x200;
  // Created suspended; the platform cannot stop a new process before it runs, so Start fails.
  static constexpr DWORD kSuspended = 0x8000;
  // The size of each pipe's buffer.
  static constexpr DWORD kPipeSize = 1048576;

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
  HANDLE hStdInput = nullptr;
  HANDLE hStdOutput = nullptr;
  HANDLE hStdError = nullptr;
  std::wstring strWorkingFolder;
  std::wstring strProgram;
  std::wstring strArguments;
  PROCESS_INFORMATION processInfo{};

 private:
  std::wstring ProgramFolder() const;
  // The child's handle for one stream (see the flags), storing the parent's end of a pipe.
  HANDLE PrepareStream(int stream);
};
