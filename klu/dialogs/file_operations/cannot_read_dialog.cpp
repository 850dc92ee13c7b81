// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/cannot_read_dialog.h"

#include "klu/dialogs/file_operations/question_place.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

// Builds the question's text from the source path when constructed, puts it into the message
// control when the dialog opens, and ends the modal loop with the id of the pressed button.
CFileOperationCannotReadDlg::CFileOperationCannotReadDlg(const std::wstring& source, CWnd* owner)
    : CDialog(kTemplate, owner), m_strMessage(LoadTextFilled(kMessageText, {source})) {}

BOOL CFileOperationCannotReadDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextW(m_hWnd, kMessageId, m_strMessage.c_str());
  PlaceClearOfOwner(m_hWnd);
  return TRUE;
}

LRESULT CFileOperationCannotReadDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    // These three ids end the dialog here; other commands, Cancel among them, go on to CDialog, as
    // does a notification that is not a click.
    if (id == kRetryId || id == kSkipId || id == kSkipAllId) {
      EndDialog(id);
      return 0;
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
