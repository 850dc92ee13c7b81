// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/fail_mass_dialog.h"

#include "klu/dialogs/file_operations/dialog_texts.h"
#include "platform/ui/button.h"

// Keeps the path until the window exists, fills it into the message when the dialog opens, and
// closes with the id of the button that was clicked.
CDlgFailMass::CDlgFailMass(const std::wstring& path, CWnd* parent) : CDialog(kTemplate, parent), m_strPath(path) {}

BOOL CDlgFailMass::OnInitDialog() {
  CDialog::OnInitDialog();
  FillItemText(m_hWnd, kMessageId, m_strPath);
  return TRUE;
}

LRESULT CDlgFailMass::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Retry and Ignore need this branch to close the dialog; Cancel is left to CDialog.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
      (LOWORD(wParam) == kRetryId || LOWORD(wParam) == kIgnoreId)) {
    EndDialog(LOWORD(wParam));
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
