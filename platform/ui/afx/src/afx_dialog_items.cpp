// SPDX-License-Identifier: GPL-3.0-or-later
// CWnd's dialog item helpers: the dialog manager's item functions on the window's controls.
#include <cstdint>

#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/dialog.h"

void CWnd::SetDlgItemText(int nID, LPCWSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  HWND item = ::GetDlgItem(m_hWnd, nID);
  rString = item != nullptr ? CString(kp::ui::ControlText(item)) : CString();
  return rString.GetLength();
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }

UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
  // Counted in 64 bits so that a last id of INT_MAX ends the loop.
  for (int64_t id = nIDFirstButton; id <= nIDLastButton; ++id) {
    if (IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED) return static_cast<int>(id);
  }
  return 0;
}
