// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming an item in place: the control owns the edit over the item's label, widens it while
// the name grows and hands the edit's end to the rename session; a view mode whose cells show no
// label renames in the dialog.
#include <algorithm>

#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/items/browser_item_parts.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "platform/com/unknown.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/edit.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// The rename dialog's captions: a new folder is named, any other item renamed.
constexpr UINT kNewFolderCaption = 31335;
constexpr UINT kRenameCaption = 31336;
// Room the edit keeps right of the typed name.
constexpr int kRenameMargin = 10;

DWORD AlignmentOf(uint32_t param) {
  switch (param & 3) {
    case 2:
      return ES_CENTER;
    case 3:
      return ES_RIGHT;
    default:
      return ES_LEFT;
  }
}

}  // namespace

BOOL CKluBrowserThumbCtrl::LabelEditRect(KDAITEM item, RECT* rect, DWORD* align) const {
  SThumbLayoutEntry entry;
  if (!GetItemEntry(item, &entry) || !entry.itemClass || !entry.itemClass->GetPartRect(klu::browser::kPartLabel, *rect))
    return FALSE;
  // The part is inclusive; the edit takes its whole width and height.
  ++rect->right;
  ++rect->bottom;
  entry.itemClass->AdjustLabelEditRect(*rect);
  if (align) *align = AlignmentOf(entry.itemClass->GetPartParam(klu::browser::kPartLabel));
  return ConvertRect(rect, kThumbSpaceItem, kThumbSpaceClient, item);
}

BOOL CKluBrowserThumbCtrl::BeginRename(KDAITEM item, BOOL dialog) {
  if (!folder_ || !browser_ || !item) return FALSE;
  EnsureVisible(item);
  kp::ComPtr<IKdaItem> object;
  if (!GetItemEntry(item, nullptr) || FAILED(folder_->GetItem(item, object.Put(), 5)) || !object) return FALSE;
  RECT label{};
  DWORD align = ES_LEFT;
  if (!LabelEditRect(item, &label, &align)) return RenameInDialog(object.Get(), dialog);
  return CreateRenameEdit(label, item, align);
}

BOOL CKluBrowserThumbCtrl::RenameInDialog(IKdaItem* item, BOOL newFolder) {
  CRenameDlg dialog(newFolder ? kNewFolderCaption : kRenameCaption, item, this);
  if (dialog.DoModal() != IDOK || dialog.GetNewName() == nullptr) return FALSE;
  if (!browser_->RenameFocused(dialog.GetNewName(), nullptr)) return FALSE;
  browser_->UpdateStatusText();
  return TRUE;
}

BOOL CKluBrowserThumbCtrl::CreateRenameEdit(const RECT& rect, KDAITEM item, DWORD align) {
  if (!browser_ || item != browser_->Folder().GetFocusItem()) return FALSE;
  DropRename();
  if (tooltip_.m_hWnd) tooltip_.Pop();
  if (!rename_) rename_ = std::make_unique<CItemRenameSession>(browser_->GetSafeHwnd(), browser_->Folder());
  const BOOL opened = rename_->Begin(this, rect, align);
  RedrawItem(item, FALSE);
  return opened;
}

void CKluBrowserThumbCtrl::OnRenameTextChanged() {
  CRenameFileEdit* const edit = rename_ ? rename_->Edit() : nullptr;
  const KDAITEM focus = browser_ ? browser_->Folder().GetFocusItem() : nullptr;
  RECT label{};
  if (!edit || !edit->m_hWnd || !focus || !LabelEditRect(focus, &label, nullptr)) return;
  RECT now{};
  ::GetWindowRect(edit->m_hWnd, &now);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&now), 2);
  const int length = ::GetWindowTextLengthW(edit->m_hWnd);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(edit->m_hWnd, text.data(), length + 1);
  const HDC dc = ::GetDC(edit->m_hWnd);
  const HGDIOBJ font = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(edit->SendMessage(WM_GETFONT)));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), length, &size);
  ::SelectObject(dc, font);
  ::ReleaseDC(edit->m_hWnd, dc);
  // The edit never shrinks while the name is typed.
  label.right = std::max({label.right, now.right, label.left + static_cast<LONG>(size.cx) + kRenameMargin});
  const RECT view = GetViewRect();
  label.left = std::max(label.left, view.left);
  label.right = std::min(label.right, view.right);
  ::SetWindowPos(edit->m_hWnd, nullptr, label.left, label.top, label.right - label.left, label.bottom - label.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
}

BOOL CKluBrowserThumbCtrl::OnRenameCommand(WPARAM wParam, LPARAM lParam) {
  if (!IsRenaming() || LOWORD(wParam) != CItemRenameSession::kEditId ||
      reinterpret_cast<HWND>(lParam) != rename_->Edit()->m_hWnd)
    return FALSE;
  if (HIWORD(wParam) == EN_CHANGE) {
    OnRenameTextChanged();
    return TRUE;
  }
  return rename_->OnCommand(wParam, lParam);
}

void CKluBrowserThumbCtrl::EndRename() {
  if (!IsRenaming()) return;
  // The status bar names the item as it is now called.
  if (rename_->OnEndMessage() && browser_) browser_->UpdateStatusText();
  // A refused name opens the edit again; otherwise the control takes the keyboard back.
  if (!IsRenaming() && browser_ && !browser_->IsDestroying()) SetFocus();
  Invalidate(FALSE);
}

void CKluBrowserThumbCtrl::DropRename() {
  if (rename_) rename_->Drop();
}
