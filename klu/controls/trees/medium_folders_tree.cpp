// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/trees/medium_folders_tree.h"

#include "klu/controls/trees/folder_colors.h"

// Fills the tree through the shared base class and supplies its counting and colouring, which read
// the same records.
void CAddMediumFoldersTreeCtrl::SetData(FolderTreeData* treeData, BOOL showAll) { Fill(treeData, showAll); }

// All files, checked files, folders and folders that take part.
void CAddMediumFoldersTreeCtrl::CountFolder(const FolderRecord& record) {
  counts[0] += record.fileCount;
  if (record.checked) counts[1] += record.fileCount;
  counts[2] += 1;
  if (record.included) counts[3] += 1;
}

LRESULT CAddMediumFoldersTreeCtrl::OnCustomDraw(NMTVCUSTOMDRAW& draw) {
  // Without this answer the tree would send no notifications for single items.
  if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  auto* const item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
  const FolderRecord* const record = RecordOf(item);
  // Folders that take no part keep the colour the tree proposes.
  if (record && record->included) draw.clrText = IncludedFolderColor(IsHighlighted(item) && ::GetFocus() == m_hWnd);
  return CDRF_DODEFAULT;
}
