// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/file_list_cancel.h"

#include "platform/ui/dialog.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"

// Empties the thread's message queue without waiting, offers each message to the dialog before the
// normal dispatch, and reads the flag only afterwards, so that a Cancel click handled here counts
// at once.
int FileListCancelCheck(void* data) {
  const auto* check = static_cast<const FileListCancelData*>(data);
  if (!check) return 0;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!check->window || !IsDialogMessageW(check->window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return check->cancel ? *check->cancel : 0;
}
