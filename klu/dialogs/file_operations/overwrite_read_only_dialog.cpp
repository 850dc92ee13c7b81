// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/overwrite_read_only_dialog.h"

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

// Asks a yes-or-no question whose box travels through m_bApplyToAll: the caller sets it and the
// message before the dialog opens, and reads it back after the answer. Yes stores the box's state;
// No stores it only with readCheckOnNo and otherwise leaves the caller's value as it was.
COverwriteReadonlyFileDlg::COverwriteReadonlyFileDlg(CWnd* parent, BOOL readCheckOnNo, BOOL disableCheck)
    : CDialog(kTemplate, parent), m_bReadCheckOnNo(readCheckOnNo), m_bDisableCheck(disableCheck) {}

BOOL COverwriteReadonlyFileDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, kMessageId, m_strMessage.c_str());
  ::CheckDlgButton(m_hWnd, kApplyToAllId, m_bApplyToAll ? BST_CHECKED : BST_UNCHECKED);
  // Disabling does not clear the check, so a box preset to checked still reads as checked on Yes.
  if (m_bDisableCheck) ::EnableWindow(::GetDlgItem(m_hWnd, kApplyToAllId), FALSE);
  return TRUE;
}

void COverwriteReadonlyFileDlg::ReadBox() {
  m_bApplyToAll = ::IsDlgButtonChecked(m_hWnd, kApplyToAllId) == BST_CHECKED;
}

LRESULT COverwriteReadonlyFileDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == kYesId) {
      // The box is read before the dialog is told to end, while its controls can still be asked.
      ReadBox();
      EndDialog(IDYES);
      return 0;
    }
    if (LOWORD(wParam) == kNoId) {
      if (m_bReadCheckOnNo) ReadBox();
      EndDialog(IDNO);
      return 0;
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
