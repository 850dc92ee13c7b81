// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/change_notify.h"

#include "platform/ui/messages.h"
#include "platform/ui/user.h"

// Set stores the receiver and its message, Restart begins the wait anew, and OnTimer sends once
// the wait is over.
void CKmoChangeNotify::Set(HWND target, UINT targetMessage, WPARAM first, LPARAM second) {
  window = target;
  message = targetMessage;
  wParam = first;
  lParam = second;
}

void CKmoChangeNotify::Restart(HWND dialog) {
  ::KillTimer(dialog, kTimer);
  ::SetTimer(dialog, kTimer, kDelay, nullptr);
}

bool CKmoChangeNotify::OnTimer(HWND dialog, WPARAM timer) const {
  if (timer != kTimer) return false;
  ::KillTimer(dialog, kTimer);
  // SendMessageW returns only after the owner has handled the message, so the timer is killed
  // first and cannot fire again meanwhile.
  if (window && message) ::SendMessageW(window, message, wParam, lParam);
  return true;
}
