// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/comm_windows.h"

#include "platform/ui/ipc.h"
#include "platform/ui/user.h"

// Declares the updater's messages for use between processes, posts them to the communication
// windows and looks up windows by class and title.
void DeclareUpdaterMessages() {
  for (UINT message : {kReloadMessagesMessage, kCloseForUpdateMessage, kShowUpdaterMessage})
    kp::ui::ipc::DeclareMessage(message, 0);
}

void PostToCommWindows(UINT message) {
  for (HWND window = FindWindowExW(nullptr, nullptr, kCommWindowClassName, nullptr); window;
       window = FindWindowExW(nullptr, window, kCommWindowClassName, nullptr)) {
    // Posting does not wait for the receiver to handle the message.
    PostMessageW(window, message, 0, 0);
  }
}

bool CommWindowExists() { return FindWindowW(kCommWindowClassName, nullptr) != nullptr; }

HWND FindWindowDeep(HWND parent, const wchar_t* className, const wchar_t* title) {
  // Direct children are tried before any descent, so a shallow match wins over a deeper one.
  if (HWND found = FindWindowExW(parent, nullptr, className, title)) return found;
  for (HWND child = FindWindowExW(parent, nullptr, nullptr, nullptr); child;
       child = FindWindowExW(parent, child, nullptr, nullptr)) {
    if (HWND found = FindWindowDeep(child, className, title)) return found;
  }
  return nullptr;
}
