// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree of the page that chooses the folders of a medium to archive: every folder
// is shown, the root folder always takes part, and the folders that take part are coloured.
#pragma once

#include "klu/controls/trees/folder_check_tree.h"

class CAddMediumFoldersTreeCtrl : public CFolderCheckTreeCtrl {
 public:
  ~CAddMediumFoldersTreeCtrl() override = default;

  // (Re)fills the tree from `data` (null empties it); with `showAll` also the folders that
  // take no part. Recounts and writes the totals without telling the parent.
  void SetData(FolderTreeData* data, BOOL showAll);

 protected:
  BOOL RootAlwaysIncluded() const override { return TRUE; }
  void CountFolder(const FolderRecord& record) override;
  LRESULT OnCustomDraw(NMTVCUSTOMDRAW& draw) override;
};
