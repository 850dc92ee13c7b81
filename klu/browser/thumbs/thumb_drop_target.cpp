// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/thumbs/thumb_drop_target.h"

#include "klu/browser/browser_frame.h"
#include "klu/browser/thumbs/thumb_ctrl.h"

// Passes the drop-target base class's questions to the thumbnail control, or through it to its
// folder or browser. Each method checks control_ when it is called, so after Detach the queries
// give null, E_FAIL or an empty rectangle and the hooks do nothing. The control's hot item doubles
// as the drop highlight, so setting one replaces the other.
DropItemHandle CThumbCtrlDropTarget::GetDropHilite() { return control_ ? control_->GetHotItem() : nullptr; }

void CThumbCtrlDropTarget::SetDropHilite(DropItemHandle item) {
  if (control_) control_->SetHotItem(static_cast<KDAITEM>(item));
}

DropItemHandle CThumbCtrlDropTarget::HitTestItem(POINT client) {
  SThumbLayoutEntry entry;
  if (!control_ || !control_->HitTest(client, kThumbSpaceClient, &entry)) return nullptr;
  return entry.item;
}

HRESULT CThumbCtrlDropTarget::GetDropTargetItem(DropItemHandle item, IKdaItem** target, DWORD flags) {
  // Cleared before the checks, so a failed lookup leaves null in the caller's pointer.
  if (target) *target = nullptr;
  IKdaFolder* folder = control_ ? control_->GetFolder() : nullptr;
  if (!folder || !target) return E_FAIL;
  return folder->GetItem(static_cast<KDAITEM>(item), target, flags);
}

CKluBrowser* CThumbCtrlDropTarget::Browser() const { return control_ ? control_->GetBrowser() : nullptr; }

void CThumbCtrlDropTarget::OnDragEnterHook() {
  if (CKluBrowser* browser = Browser()) browser->CountDragOver(TRUE);
}

void CThumbCtrlDropTarget::OnDragLeaveHook() {
  if (CKluBrowser* browser = Browser()) browser->CountDragOver(FALSE);
}

void CThumbCtrlDropTarget::NotifySiteBar() {
  if (CKluBrowser* browser = Browser()) browser->NotifySiteBar();
}

void CThumbCtrlDropTarget::GetScrollRect(RECT* rect) {
  *rect = RECT{};
  if (control_ && control_->GetSafeHwnd()) *rect = control_->GetViewRect();
}
