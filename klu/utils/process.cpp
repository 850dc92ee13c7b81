// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/process.h"

#include "klu/utils/path_helpers.h"
#include "platform/com/hresult.h"
#include "platform/win/file_handles.h"
#include "platform/win/sync.h"

namespace {
constexpr DWORD kStandard[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
}  // namespace

CProcess::~CProcess() { Detach(); }

std::wstring CProcess::ProgramFolder() const {
  wchar_t folder[MAX_PATH] = {};
  GetProgramFolder(folder);
  return folder;
}

std::wstring CProcess::ProgramPath() const {
  return (dwFlags & kProgramInFolder) ? ProgramFolder() + L"/" + strProgram : strProgram;
}

std::wstring CProcess::CommandLine() const { return L"\"" + ProgramPath() + L"\" " + strArguments; }

BOOL CProcess::IsRunning() const {
  return processInfo.hProcess && WaitForSingleObject(processInfo.hProcess, 0) == WAIT_TIMEOUT;
}

void CProcess::Detach() {
  if (processInfo.hThread) CloseHandle(processInfo.hThread);
  if (processInfo.hProcess) CloseHandle(processInfo.hProcess);
  processInfo = PROCESS_INFORMATION{};
}

HANDLE CProcess::PrepareStream(int stream) {
  HANDLE* const members[] = {&hStdInput, &hStdOutput, &hStdError};
  HANDLE& member = *members[stream];
  if (dwFlags & (kPipeInput << stream)) {
    HANDLE read = nullptr, write = nullptr;
    member = nullptr;
    if (!CreatePipe(&read, &write, nullptr, kPipeSize)) return nullptr;
    member = stream == 0 ? write : read;
    return stream == 0 ? read : write;
  }
  if (dwFlags & (kGivenInput << stream)) {
    HANDLE copy = nullptr;
    if (!member || !DuplicateHandle(GetCurrentProcess(), member, GetCurrentProcess(), &copy, 0, TRUE, 0)) return nullptr;
    return copy;
  }
  member = nullptr;
  return GetStdHandle(kStandard[stream]);
}

HRESULT CProcess::Start() {
  if (IsRunning()) return E_UNEXPECTED;
  Detach();
  HANDLE child[3];
  for (int stream = 0; stream < 3; ++stream) child[stream] = PrepareStream(stream);
  std::wstring folder = strWorkingFolder;
  if (dwFlags & kWorkInFolder) {
    folder = ProgramFolder();
  } else if (folder.empty()) {
    wchar_t current[MAX_PATH] = {};
    GetCurrentFolder(current);
    folder = current;
  }
  const std::wstring program = ProgramPath();
  std::wstring commandLine = CommandLine();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEOFFFEEDBACK | STARTF_USESTDHANDLES;
  startup.wShowWindow = 0;
  startup.hStdInput = child[0];
  startup.hStdOutput = child[1];
  startup.hStdError = child[2];
  const DWORD creation = (dwFlags & kSuspended) ? CREATE_SUSPENDED : 0;
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, creation, nullptr,
                                      folder.c_str(), &startup, &processInfo);
  // The child holds its own copies now; the parent closes its handles to the child's ends, so
  // that a pipe reports its end once the child is gone.
  for (int stream = 0; stream < 3; ++stream)
    if (child[stream] && child[stream] != GetStdHandle(kStandard[stream])) CloseHandle(child[stream]);
  if (!started) {
    processInfo = PROCESS_INFORMATION{};
    return E_FAIL;
  }
  return S_OK;
}
