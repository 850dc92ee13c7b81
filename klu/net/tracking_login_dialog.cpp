// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/tracking_login_dialog.h"

#include "platform/ui/button.h"
#include "platform/ui/user.h"

BOOL CRCSystemLoginDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ::CheckDlgButton(m_hWnd, kSecureId, BST_CHECKED);
  ::EnableWindow(::GetDlgItem(m_hWnd, kSecureId), FALSE);
  return TRUE;
}

void CRCSystemLoginDialog::OnOK() {
  wchar_t key[1024] = {};
  ::GetDlgItemTextW(m_hWnd, kKeyId, key, 1024);
  m_strKey = key;
  m_bSecure = TRUE;
  CDialog::OnOK();
}
