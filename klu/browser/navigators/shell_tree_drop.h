// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree's drop target: files and other dragged data dropped on a folder of the tree go
// into that folder. The tree tells the shared drop target which item lies under the cursor,
// draws it as the drop highlight and gives its item object as the target; a collapsed folder the
// cursor rests on opens after a while. Empty space of the tree takes nothing.
#pragma once

#include "klu/browser/drop/ctrl_drop_target.h"
#include "klu/browser/navigators/shell_navigator.h"

class CKluNavigatorShell::XDropTarget final : public CKdaCtrlDropTarget {
 public:
  explicit XDropTarget(CKluNavigatorShell* tree) : m_pTree(tree) {}
  // The tree goes: the target answers nothing more (the desktop may still hold it).
  void Detach() { m_pTree = nullptr; }

  DropItemHandle GetDropHilite() override;
  void SetDropHilite(DropItemHandle item) override;
  DropItemHandle HitTestItem(POINT client) override;
  // The item object of the folder under the cursor; E_UNEXPECTED without an item.
  HRESULT GetDropTargetItem(DropItemHandle item, IKdaItem** target, DWORD flags) override;
  // Opens a collapsed folder the cursor has rested on for longer than the hover time.
  void OnNoAutoScroll(POINT client) override;
  void OnDragEnterHook() override;

 private:
  CKluNavigatorShell* m_pTree;
  HTREEITEM m_hHovered = nullptr;
  DWORD m_hoverStart = 0;
};
