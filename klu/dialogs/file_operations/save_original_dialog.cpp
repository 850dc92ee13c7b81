// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/save_original_dialog.h"

#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"

CDlgSaveOriginal::CDlgSaveOriginal(const std::wstring& path, CWnd* parent)
    : CDialog(kTemplate, parent), m_strPath(path) {}

BOOL CDlgSaveOriginal::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_strPath.empty()) {
    wchar_t format[512] = {};
    ::GetDlgItemTextW(m_hWnd, kMessageId, format, 512);
    ::SetDlgItemTextW(m_hWnd, kMessageId, TextFilled(format, {m_strPath}).c_str());
  }
  return TRUE;
}

void CDlgSaveOriginal::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, kChoiceGroup, m_nChoice);
  DDX_Check(pDX, kRememberId, m_bRemember);
}
