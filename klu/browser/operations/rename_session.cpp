// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/operations/rename_session.h"

#include <string>
#include <utility>

#include "klu/browser/operations/item_operations.h"
#include "platform/com/unknown.h"
#include "platform/ui/edit.h"
#include "platform/ui/user.h"

// Runs an in-place rename around one piece of state, edit_: Begin opens the edit, OnCommand turns
// its loss of the keyboard into a posted kEndMessage, and OnEndMessage reads the result, closes
// the edit and renames. The parent window has to route both messages here. OnCommand and
// OnEndMessage answer FALSE when no edit is open, so a late message is harmless.
CItemRenameSession::~CItemRenameSession() {
  if (IsEditing()) edit_->DestroyWindow();
}

BOOL CItemRenameSession::Begin(CWnd* parent, const RECT& label, DWORD align) {
  if (!parent || IsEditing() || !CanRenameFocused(folder_)) return FALSE;
  const KDAITEM node = folder_.GetFocusItem();
  const kp::ComPtr<IKdaItem> item = ItemOf(folder_, node);
  if (!item) return FALSE;
  item_ = node;
  parent_ = parent;
  label_ = label;
  align_ = align;
  edit_ = std::make_unique<CRenameFileEdit>();
  if (!edit_->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | align, label, parent, kEditId) ||
      FAILED(edit_->BeginRename(item.Get()))) {
    // Resetting here makes IsEditing false again, so a later Begin is not turned away.
    edit_.reset();
    return FALSE;
  }
  edit_->SetEndOnReturn(TRUE);
  edit_->SetFocus();
  return TRUE;
}

BOOL CItemRenameSession::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!IsEditing() || LOWORD(wParam) != kEditId || HIWORD(wParam) != EN_KILLFOCUS ||
      reinterpret_cast<HWND>(lParam) != edit_->m_hWnd) {
    return FALSE;
  }
  // The edit is still inside its own focus change: it goes once that has returned.
  ::PostMessageW(parent_->m_hWnd, kEndMessage, 0, 0);
  return TRUE;
}

BOOL CItemRenameSession::OnEndMessage() {
  if (!IsEditing()) return FALSE;
  wchar_t path[MAX_PATH] = {};
  // Both answers are fetched before the reset below, which leaves edit_ null.
  const bool cancelled = edit_->IsCancelled();
  const bool named = edit_->GetNewPath(path, MAX_PATH) == 1;
  edit_->DestroyWindow();
  edit_.reset();
  if (cancelled || !named) return FALSE;
  const std::wstring text = path;
  // "/p/pier.jpg" gives "pier.jpg"; without a slash npos + 1 wraps to 0 and the whole text is
  // kept.
  const std::wstring name = text.substr(text.find_last_of(L'/') + 1);
  bool retry = false;
  // item_ is emptied before the rename; the local copy serves the focus comparison below.
  const KDAITEM item = std::exchange(item_, nullptr);
  const BOOL renamed = RenameListedItem(owner_, folder_, item, name.c_str(), &retry);
  // The edit opens again over the same item only while it still has the focus.
  if (retry && item == folder_.GetFocusItem()) Begin(parent_, label_, align_);
  return renamed;
}

void CItemRenameSession::Drop() {
  item_ = nullptr;
  if (!IsEditing()) return;
  edit_->DestroyWindow();
  edit_.reset();
}
