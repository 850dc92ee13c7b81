// SPDX-License-Identifier: GPL-3.0-or-later
// What the two folder trees with check boxes share: the folder records a wizard owns and
// the tree shows, the folder images, the files-only and recursive switches, the four counts,
// the lookup of a child item by its record, the click on a check box that is handled after
// the tree has toggled it, and the Space key that toggles nothing.
#pragma once

#include "platform/ui/afx/afxtree.h"
#include "platform/win/types.h"

// One folder of the hierarchy a wizard scanned; its sub-folders lie one after another.
struct FolderRecord {
  const wchar_t* name = nullptr;
  BOOL included = FALSE;  // checked, or an included folder lies below it
  BOOL checked = FALSE;   // the user's check mark
  FolderRecord* children = nullptr;
  int childCount = 0;
  int fileCount = 0;  // files (images) directly in the folder
};

// The tree's share of the wizard's data: the root folder and the two totals the tree writes.
struct FolderTreeData {
  FolderRecord* root = nullptr;
  int includedFolders = 0;
  int checkedFiles = 0;
};

// Posted to the tree itself with the item in lParam after a click on its check box.
constexpr UINT WM_FOLDERTREE_CHECKCHANGED = WM_USER + 100;
// Posted to the parent (wParam 0, lParam 0) after every change of the checks.
constexpr UINT WM_FOLDERTREE_CHANGED = WM_APP + 130;

class CFolderCheckTreeCtrl : public CTreeCtrl {
 public:
  ~CFolderCheckTreeCtrl() override;

  void SetFilesOnly(BOOL filesOnly) { this->filesOnly = filesOnly; }
  void SetRecursive(BOOL recursive) { this->recursive = recursive; }
  // Any pointer may be null.
  void GetCounts(int* all, int* checked, int* folders, int* includedFolders) const;
  void CheckAll() { CheckRoot(TRUE); }
  void UncheckAll() { CheckRoot(FALSE); }

 protected:
  // Empties the tree, gives it fresh check boxes and the folder images, stores the data,
  // inserts its root folder (with `showAll` also the folders that take no part), expands the
  // root item, recounts and writes the totals.
  void Fill(FolderTreeData* data, BOOL showAll);
  // Inserts a record and its sub-folders; nothing for a null record or one not included
  // unless `showAll`. Answers the record's item.
  HTREEITEM InsertFolder(FolderRecord* record, HTREEITEM parent, HTREEITEM after, BOOL showAll);
  // Sets the check of an item's folder (and of those below when `recursive`) and answers
  // whether it ends included.
  BOOL SetFolderCheck(HTREEITEM item, BOOL recursive, BOOL state);
  // Recomputes the included flags below and of `record`, children first.
  void UpdateIncluded(FolderRecord* record);
  // Resets the counts, counts every folder and writes the totals into the data.
  void Recount();
  // The tree's item of a direct sub-folder record of `parent`, or null.
  HTREEITEM FindChildItem(HTREEITEM parent, const FolderRecord* record) const;
  FolderRecord* RecordOf(HTREEITEM item) const { return item ? reinterpret_cast<FolderRecord*>(GetItemData(item)) : nullptr; }
  // Whether an item shows the highlight: the drop target, or the selection when there is none.
  BOOL IsHighlighted(HTREEITEM item) const;

  // What differs between the trees: the root folder that is always included, the rules of
  // the included flags, the counting and the drawing.
  virtual BOOL RootAlwaysIncluded() const = 0;
  virtual void CountFolder(const FolderRecord& record) = 0;
  virtual LRESULT OnCustomDraw(NMTVCUSTOMDRAW& draw) = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  HIMAGELIST images = nullptr;
  FolderTreeData* data = nullptr;
  BOOL filesOnly = FALSE;
  BOOL recursive = TRUE;
  int counts[4] = {};

 private:
  void CheckRoot(BOOL state);
  void CountBelow(const FolderRecord& record);
  void OnCheckChanged(HTREEITEM item);
  void AfterChange();
};
