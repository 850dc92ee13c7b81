// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/app/running_instance.h"

#include "platform/ui/ipc.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

void DeclareInstanceMessages() {
  kp::ui::ipc::DeclareMessage(WM_KLU_OPENFILE, kMaxHandOffPath * 2);
  kp::ui::ipc::DeclareMessage(WM_KLU_RELOADMESSAGES, 0);
  kp::ui::ipc::DeclareMessage(WM_KLU_CLOSEFORUPDATE, 0);
}

std::vector<BYTE> HandOffPayload(const std::wstring& path) {
  const std::string bytes = kp::WideToUtf16LEBytes(path, false);
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

std::wstring HandOffPath(const std::vector<BYTE>& payload) {
  return kp::Utf16LEBytesToWide(payload.data(), payload.size());
}

bool FindRunningInstance(HWND window, const KluStartFields& fields) {
  if (!kp::ui::ipc::IsPeerWindow(window)) return false;  // never this process's own window
  const auto answer = kp::ui::ipc::SendToPeer(window, WM_KLU_OPENFILE, static_cast<WPARAM>(fields.m_nStartMode), 0,
                                              HandOffPayload(fields.m_strStartPath), kp::ui::ipc::kSendTimeoutMs);
  return answer.value_or(0) != 0;
}

bool HandOffToRunningInstance(const KluStartFields& fields) {
  if (fields.m_nStartMode != kStartEditor && fields.m_nStartMode != kStartViewer) return false;
  DeclareInstanceMessages();
  for (HWND window = FindWindowW(kCommWindowClass, nullptr); window;
       window = FindWindowExW(nullptr, window, kCommWindowClass, nullptr)) {
    if (FindRunningInstance(window, fields)) return true;
  }
  return false;
}
