// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/workspaces/workspace_dialogs.h"

#include "klu/shell/shell_helpers.h"
#include "klu/shell/workspaces/workspaces.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/combobox.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"

// Carries a text and a list position out of two modal dialogs through public members that the
// caller reads after DoModal. The name travels both ways by data exchange, and a null proposal
// becomes an empty one. The chosen position is read straight from the combo box when OK is
// pressed.
CWorkspaceNameDlg::CWorkspaceNameDlg(CWnd* parent, const wchar_t* name)
    : CDialog(kTemplate, parent), m_strName(name ? name : L"") {}

void CWorkspaceNameDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, kNameId, m_strName); }

BOOL CWorkspaceNameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const HWND edit = ::GetDlgItem(m_hWnd, kNameId);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  ::SetFocus(edit);
  // FALSE keeps the dialog manager from moving the focus that was just set.
  return FALSE;
}

void CWorkspaceNameDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_strName.IsEmpty()) {
    AppMessageBoxId(m_hWnd, kEmptyNameText, MB_OK, -1);
    ::SetFocus(::GetDlgItem(m_hWnd, kNameId));
    return;
  }
  EndDialog(IDOK);
}

CWorkspaceDeleteDlg::CWorkspaceDeleteDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CWorkspaceDeleteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const HWND list = ::GetDlgItem(m_hWnd, kListId);
  for (const WorkspaceEntry& entry : workspaces::List()) {
    ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
  }
  ::SendMessageW(list, CB_SETCURSEL, 0, 0);
  return TRUE;
}

void CWorkspaceDeleteDlg::OnOK() {
  // CB_GETCURSEL gives CB_ERR, which is -1, for an empty list. The position matches the order of
  // insertion only while the combo box does not sort its items.
  m_nChosen = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kListId, CB_GETCURSEL, 0, 0));
  EndDialog(IDOK);
}
