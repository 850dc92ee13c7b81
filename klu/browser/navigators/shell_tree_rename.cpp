// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming a folder in place in the folder tree: the tree's label edit is taken over by the
// rename edit, which shows the name as the desktop does and hands back the complete new name.
// The tree never sets the label itself: the folder is renamed on disk and the master tree's
// events show it under its new name, the selection following it when it was selected.
#include <string>

#include "kba/media_events.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "klu/browser/operations/item_rename.h"
#include "klu/shell/rename/rename_file_edit.h"

bool CKluNavigatorShell::AllowsRename(HTREEITEM item) const {
  const kp::ComPtr<IKdaItem> object = TargetObject(item);
  return object && object->Rename(nullptr, TRUE) == S_OK;
}

bool CKluNavigatorShell::BeginRename(HTREEITEM item, bool test) {
  if (!item || !GetParentItem(item) || !AllowsRename(item)) return false;
  if (test) return true;
  m_bRenameKeepsSelection = false;
  for (HTREEITEM up = GetSelectedItem(); up; up = GetParentItem(up)) {
    if (up == item) m_bRenameKeepsSelection = true;
  }
  EnsureVisible(item);
  // The label edit's start notification attaches and prepares the rename edit.
  if (EditLabel(item) && m_pRenameEdit) return true;
  m_bRenameKeepsSelection = false;
  return false;
}

bool CKluNavigatorShell::OnBeginLabelEdit(HTREEITEM item) {
  CEdit* edit = GetEditControl();
  const kp::ComPtr<IKdaItem> object = TargetObject(item);
  if (!item || !GetParentItem(item) || !AllowsRename(item) || !edit) return false;
  m_pRenameEdit.reset();
  m_pEndedRenameEdit.reset();
  auto rename = std::make_unique<CRenameFileEdit>();
  if (!rename->SubclassWindow(edit->GetSafeHwnd())) return false;
  if (FAILED(rename->BeginRename(object.Get()))) {
    rename->UnsubclassWindow();
    return false;
  }
  m_pRenameEdit = std::move(rename);
  return true;
}

void CKluNavigatorShell::OnEndLabelEdit(const TVITEMW& item) {
  if (!m_pRenameEdit) return;
  const bool cancelled = m_pRenameEdit->IsCancelled() || item.pszText == nullptr;
  const std::wstring name = cancelled ? std::wstring() : std::wstring(item.pszText);
  if (!cancelled) m_pRenameEdit->MarkAccepted();
  // The control destroys its edit window itself once this notification returns. The edit may
  // be handling the key that ended it: it goes with the next edit or with the tree.
  m_pRenameEdit->UnsubclassWindow();
  m_pEndedRenameEdit = std::move(m_pRenameEdit);
  const ItemRecord* record = RecordOf(item.hItem);
  IKdaFolder* folder = ParentFolderOf(item.hItem);
  if (!cancelled && record && folder) {
    BOOL failed = FALSE;
    wchar_t used[MAX_PATH] = {};
    if (RenameItem(folder, record->entry, name.c_str(), &failed, used, MAX_PATH, m_hWnd)) KdaCheckForEvents(0);
  }
  m_bRenameKeepsSelection = false;
  m_bRenamedSelectionLost = false;
}

// The renamed folder came back under its new name: it takes the selection it had.
void CKluNavigatorShell::SelectRenamedItem(HTREEITEM item) {
  if (!m_bRenamedSelectionLost || !item) return;
  m_bRenamedSelectionLost = false;
  SelectItem(item);
}
