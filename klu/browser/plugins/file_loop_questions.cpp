// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/plugins/file_loop_questions.h"

#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"

// Fills the path into the failure message and passes the message box's answer straight back to the
// caller.
int AskAbortRetryIgnore(HWND owner, const std::wstring& path) {
  const std::wstring text = LoadTextFilled(IDS_FILE_OPERATION_FAILED, {path});
  return AppMessageBox(owner, text.c_str(), MB_ABORTRETRYIGNORE | MB_ICONERROR, nullptr);
}
