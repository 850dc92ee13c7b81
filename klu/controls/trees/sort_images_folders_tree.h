// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree of the image sorting wizard: only the folders that take part are shown,
// they are coloured, and a branch that is only partly chosen is drawn in italics.
#pragma once

#include "klu/controls/trees/folder_check_tree.h"

class CSortImagesFoldersTreeCtrl : public CFolderCheckTreeCtrl {
 public:
  ~CSortImagesFoldersTreeCtrl() override;

  // (Re)fills the tree from `data`; recounts and writes the totals without telling the parent.
  void SetData(FolderTreeData* data);

 protected:
  BOOL RootAlwaysIncluded() const override { return FALSE; }
  void CountFolder(const FolderRecord& record) override;
  LRESULT OnCustomDraw(NMTVCUSTOMDRAW& draw) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void MakeItalicFont();
  BOOL IsPartlyChosen(const FolderRecord& record) const;

  HFONT italicFont = nullptr;
  HFONT previousFont = nullptr;
};
