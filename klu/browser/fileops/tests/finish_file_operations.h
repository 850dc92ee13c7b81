// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of background file operations share: a wait that dispatches the thread's
// messages (the operations' events arrive there) until every operation has finished, and
// answers each question on a taken name that an operation asks meanwhile.
#pragma once

#include <chrono>
#include <thread>

#include "klu/browser/fileops/run_file_operation.h"
#include "klu/dialogs/file_operations/overwrite_dialog.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"

// Presses the button on every open question on a taken name.
inline void AnswerTakenNameQuestions(int button) {
  EnumWindows(
      [](HWND window, LPARAM button) -> BOOL {
        const HWND replace = ::GetDlgItem(window, CFileOperationOverwriteDlg::kReplaceId);
        if (replace && ::IsWindowVisible(window)) {
          ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<int>(button), BN_CLICKED), 0);
        }
        return TRUE;
      },
      static_cast<LPARAM>(button));
}

// False when a minute passed first. A question on a taken name is answered with the button
// (by default the copy takes a free name).
inline bool FinishFileOperations(int button = CFileOperationOverwriteDlg::kRenameAllId) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  MSG message;
  while (!RunningFileOperations().empty() && std::chrono::steady_clock::now() < end) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    AnswerTakenNameQuestions(button);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return RunningFileOperations().empty();
}
