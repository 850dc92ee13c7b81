// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/plugins/file_loop_questions.h"

#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"

int AskAbortRetryIgnore(HWND owner, const std::wstring& path) {
  std::wstring text = LoadText(IDS_FILE_OPERATION_FAILED);
  if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, path);
  return AppMessageBox(owner, text.c_str(), MB_ABORTRETRYIGNORE | MB_ICONERROR, nullptr);
}
