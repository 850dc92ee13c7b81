// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging a folder out of the folder tree, and the tree's drop target.
#include "klu/browser/navigators/shell_tree_drop.h"

#include "kba/drag_drop.h"
#include "kba/folder_api.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/window_host.h"

// Asks Kda::DoDragDrop for the drag image of the dragged files.
constexpr DWORD kDragImageEffect = 0x80000000;

// Each early return ends the drag before it starts: an item without a record or entry, a missing
// parent folder, or a data object that can't be made or filled. The effects the folder reports for
// the entry become the ones offered to the drop target.
void CKluNavigatorShell::OnBeginDrag(HTREEITEM item) {
  const ItemRecord* record = RecordOf(item);
  IKdaFolder* folder = ParentFolderOf(item);
  kp::ComPtr<IDataObject> data;
  if (!record || !record->entry || !folder || FAILED(Kda::CreateDataObject(data.Put()))) return;
  KDAITEM entries[] = {record->entry};
  int effects = 0;
  if (KdaFolderFillDataObject(data.Get(), folder, entries, 1, &effects) != S_OK) return;
  const CKluCoordinator* coordinator = GetCoordinator();
  // Without a coordinator the preview counts as switched on.
  const BOOL preview = coordinator ? coordinator->GetShowPreviewInDragDrop() : TRUE;
  DWORD performed = DROPEFFECT_NONE;
  Kda::DoDragDrop(m_pContext, m_hWnd, data.Get(), static_cast<DWORD>(effects) | kDragImageEffect, &performed, preview,
                  theThemeManager.GetHeaderAccentColor(m_hWnd, TRUE));
}

void CKluNavigatorShell::RegisterDropTarget() {
  // A repeated call keeps the existing target, and registering needs a window, so this does
  // nothing until the tree has one.
  if (m_pDropTarget || !m_hWnd) return;
  m_pDropTarget = new XDropTarget(this);
  m_pDropTarget->AddRef();
  m_pDropTarget->Register(m_hWnd);
}

void CKluNavigatorShell::RevokeDropTarget() {
  if (!m_pDropTarget) return;
  m_pDropTarget->Revoke();
  // Clears the back pointer before this reference goes. The overrides that use the tree test that
  // pointer, so a late call finds null instead of a destroyed tree.
  m_pDropTarget->Detach();
  m_pDropTarget->Release();
  m_pDropTarget = nullptr;
}

DropItemHandle CKluNavigatorShell::XDropTarget::GetDropHilite() {
  return m_pTree ? m_pTree->GetDropHilightItem() : nullptr;
}

void CKluNavigatorShell::XDropTarget::SetDropHilite(DropItemHandle item) {
  if (m_pTree) m_pTree->SelectDropTarget(static_cast<HTREEITEM>(item));
}

DropItemHandle CKluNavigatorShell::XDropTarget::HitTestItem(POINT client) {
  return m_pTree ? m_pTree->HitTest(client) : nullptr;
}

HRESULT CKluNavigatorShell::XDropTarget::GetDropTargetItem(DropItemHandle item, IKdaItem** target, DWORD flags) {
  if (!m_pTree || !item) return E_UNEXPECTED;
  return m_pTree->GetItemObject(static_cast<HTREEITEM>(item), target, flags);
}

void CKluNavigatorShell::XDropTarget::OnNoAutoScroll(POINT client) {
  const HTREEITEM item = m_pTree ? m_pTree->HitTest(client) : nullptr;
  const bool collapsed = item && !(m_pTree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
  if (!collapsed) {
    m_hHovered = nullptr;
    return;
  }
  // The host's clock, which the headless host runs virtually.
  const DWORD now = static_cast<DWORD>(kp::ui::HostNowMs());
  // The unsigned subtraction below survives a wrap of the clock: a start of 0xFFFFFFF0 and a now
  // of 0x10 give 0x20, which is 32 ms.
  if (item != m_hHovered) {
    m_hHovered = item;
    m_hoverStart = now;
  } else if (now - m_hoverStart > kHoverExpandMs) {
    m_pTree->Expand(item, TVE_EXPAND);
    // If the item is still collapsed after this, the next call starts a full new wait instead of
    // expanding on each call.
    m_hHovered = nullptr;
  }
}

void CKluNavigatorShell::XDropTarget::OnDragEnterHook() {
  // Without this reset, a folder hovered in an earlier drag could open at once, its old start time
  // still counting.
  m_hHovered = nullptr;
  m_hoverStart = 0;
}
