// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/message_pump.h"

#include "platform/ui/queue.h"
#include "platform/ui/user.h"

// Empties the calling thread's queue without waiting for more, and stops early at a WM_QUIT.
void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // PM_REMOVE has taken the quit out, so it is posted again with its exit code; reading on
      // would fetch it once more.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}
