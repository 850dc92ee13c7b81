// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/rename/rename_dialog.h"

#include "kba/folder_items.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/files.h"

// Prompts for a new name: the constructor takes a reference to the item, OnInitDialog passes the
// item to the edit, and OnOK stores the results for the getters.
CRenameDlg::CRenameDlg(UINT captionId, IKdaItem* item, CWnd* parent)
    : CDialog(kTemplate, parent), m_nCaptionId(captionId), m_pItem(item) {
  if (m_pItem) m_pItem->AddRef();
}

CRenameDlg::~CRenameDlg() {
  // Still set only if OnInitDialog never got to release it.
  if (m_pItem) m_pItem->Release();
}

BOOL CRenameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadText(m_nCaptionId).c_str());
  m_edit.SubclassDlgItem(kNameId, this);
  if (!m_pItem) return TRUE;
  m_edit.SetFocus();
  m_edit.BeginRename(m_pItem);
  m_pItem->Release();
  // Cleared so the destructor does not release a second time.
  m_pItem = nullptr;
  // FALSE keeps the focus set above.
  return FALSE;
}

void CRenameDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kNameId, m_strName);
}

void CRenameDlg::OnOK() {
  UpdateData(TRUE);
  wchar_t path[MAX_PATH] = {};
  // Without a path the dialog still ends with IDOK, so callers must check GetNewPath for null.
  if (m_edit.GetNewPath(path, MAX_PATH) > 0 && *path) {
    m_strNewPath = path;
    m_edit.MarkAccepted();
  }
  EndDialog(IDOK);
}

const wchar_t* CRenameDlg::GetNewName() const { return m_strName.IsEmpty() ? nullptr : m_strName.GetString(); }

const wchar_t* CRenameDlg::GetNewPath() const { return m_strNewPath.empty() ? nullptr : m_strNewPath.c_str(); }
