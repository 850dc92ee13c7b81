// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control's drop target: files, shell items, virtual files and keywords dropped
// on the control go into the browser's open folder or into the folder item under the cursor.
// The target is registered for the control's window while the control is attached to its
// browser; the item under the cursor is drawn hot while a drag hovers over it.
#pragma once

#include "klu/browser/drop/ctrl_drop_target.h"

class CKluBrowser;
class CKluBrowserThumbCtrl;

class CThumbCtrlDropTarget final : public CKdaCtrlDropTarget {
 public:
  explicit CThumbCtrlDropTarget(CKluBrowserThumbCtrl* control) : control_(control) {}
  // The control goes: the target answers nothing more (the desktop may still hold it).
  void Detach() { control_ = nullptr; }
  // The drag the browser runs from this control, so that a drop back onto it is told apart: the
  // browser's drag writes the marker and the data object before the drag starts and forgets
  // the data object when it ends.
  OwnDrag* OwnDragField() { return &m_ownDrag; }

  DropItemHandle GetDropHilite() override;
  void SetDropHilite(DropItemHandle item) override;
  DropItemHandle HitTestItem(POINT client) override;
  // The folder item of the open folder (null: the folder's own item); fails without a folder.
  HRESULT GetDropTargetItem(DropItemHandle item, IKdaItem** target, DWORD flags) override;
  // Drags over the control and drops into it are the browser's to count and to tell its site bar.
  void OnDragEnterHook() override;
  void OnDragLeaveHook() override;
  void NotifySiteBar() override;
  // The client area below a visible column header.
  void GetScrollRect(RECT* rect) override;
  // An own drag: the insertion place under the point (before, after) while the browser shows its
  // user order, the control's mark there, and the dragged items moved behind it on the drop
  // (thumb_drag.cpp).
  BOOL HitTestInternalTarget(POINT client, uint64_t target[2], DWORD source) override;
  void ShowInternalTarget(const uint64_t target[2], BOOL updateNow) override;
  void HideInternalTarget(const uint64_t target[2], BOOL updateNow) override;
  BOOL DropInternal(const uint64_t target[2], HGLOBAL ownDragData) override;

 private:
  CKluBrowser* Browser() const;

  CKluBrowserThumbCtrl* control_;
};
