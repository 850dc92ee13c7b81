// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/save_original_dialog.h"

#include "klu/dialogs/file_operations/dialog_texts.h"
#include "platform/ui/dialog.h"

// Puts the path into the message when the dialog opens and exchanges the choice and the remember
// box with public members, which the caller can preset and read.
CDlgSaveOriginal::CDlgSaveOriginal(const std::wstring& path, CWnd* parent)
    : CDialog(kTemplate, parent), m_strPath(path) {}

BOOL CDlgSaveOriginal::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_strPath.empty()) FillItemText(m_hWnd, kMessageId, m_strPath);
  return TRUE;
}

void CDlgSaveOriginal::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The group is named by its first radio button, and the member holds the zero-based position of
  // the chosen one.
  DDX_Radio(pDX, kChoiceGroup, m_nChoice);
  DDX_Check(pDX, kRememberId, m_bRemember);
}
