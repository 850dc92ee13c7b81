// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/app/running_instance.h"

#include "klu/browser/communication_window.h"
#include "platform/ui/ipc.h"
#include "platform/ui/user.h"

// Walks the windows of the communication class and sends each one the start mode and path in
// WM_KLU_OPENFILE, stopping at the first that answers nonzero; that answer means the file was
// taken.
bool FindRunningInstance(HWND window, const KluStartFields& fields) {
  if (!kp::ui::ipc::IsPeerWindow(window)) return false;  // never this process's own window
  const auto answer = kp::ui::ipc::SendToPeer(window, WM_KLU_OPENFILE, static_cast<WPARAM>(fields.m_nStartMode), 0,
                                              HandOffPayload(fields.m_strStartPath), kp::ui::ipc::kSendTimeoutMs);
  // An empty answer counts as zero, a refusal, so the search moves on to the next window.
  return answer.value_or(0) != 0;
}

bool HandOffToRunningInstance(const KluStartFields& fields) {
  if (fields.m_nStartMode != kStartEditor && fields.m_nStartMode != kStartViewer) return false;
  DeclareCommWindowMessages();
  for (HWND window = FindWindowW(kCommWindowClass, nullptr); window;
       window = FindWindowExW(nullptr, window, kCommWindowClass, nullptr)) {
    if (FindRunningInstance(window, fields)) return true;
  }
  return false;
}
