// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/drop_overwrite/drop_overwrite_dialog.h"

#include <cwchar>

#include "platform/ui/afx/afxstr.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

// Puts the file name into the question and turns the two extra buttons into their own DoModal
// answers, leaving OK and Cancel to CDialog.
CFileDropOverwriteDialog::CFileDropOverwriteDialog(CWnd* parent, const wchar_t* fileName)
    : CDialog(kTemplate, parent) {
  // The array starts zeroed and its last element is never written, so a longer name is cut but
  // stays terminated.
  if (fileName) std::wcsncpy(m_szFileName, fileName, MAX_PATH - 1);
}

BOOL CFileDropOverwriteDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The question's template text holds the place of the file name.
  wchar_t format[512] = {};
  ::GetDlgItemTextW(m_hWnd, kQuestionId, format, 512);
  CString question;
  // The name is an argument, not part of the format, so a "%s" in it is shown as it stands.
  question.Format(format, m_szFileName);
  SetDlgItemText(kQuestionId, question.GetString());
  return TRUE;
}

BOOL CFileDropOverwriteDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kReplaceAllId || LOWORD(wParam) == kSkipId)) {
    EndDialog(LOWORD(wParam) == kReplaceAllId ? kReplaceAll : kSkip);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
