// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/process.h"

#include "klu/utils/path_helpers.h"
#include "platform/com/hresult.h"
#include "platform/win/sync.h"

CProcess::~CProcess() { Detach(); }

std::wstring CProcess::ProgramFolder() const {
  wchar_t folder[MAX_PATH] = {};
  GetProgramFolder(folder, (dwFlags & kHelperFolder) != 0);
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

HRESULT CProcess::Start() {
  if (IsRunning()) return E_UNEXPECTED;
  Detach();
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
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEOFFFEEDBACK;
  startup.wShowWindow = 0;
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                      &processInfo)) {
    processInfo = PROCESS_INFORMATION{};
    return E_FAIL;
  }
  return S_OK;
}
