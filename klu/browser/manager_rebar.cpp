// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/manager_rebar.h"

#include "platform/ui/user.h"

CKluManagerReBar::CKluManagerReBar() { registryKey = L"Rebars11\\BrowserRebar"; }

BOOL CKluManagerReBar::Create(const RECT& rect, CWnd* parent, UINT id, CWnd* target) {
  useScheme = 1;
  m_pCommandTarget = target;
  return CKReBarCtrl::Create(rect, parent, id);
}

LRESULT CKluManagerReBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND target = m_pCommandTarget != nullptr ? m_pCommandTarget->GetSafeHwnd() : nullptr;
  const bool fromBand = (message == WM_COMMAND && lParam != 0) || message == WM_NOTIFY;
  if (fromBand && target != nullptr) return ::SendMessageW(target, message, wParam, lParam);
  return CKReBarCtrl::WindowProc(message, wParam, lParam);
}
