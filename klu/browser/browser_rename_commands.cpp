// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming the browser's focused item in place: the edit opens over the name of its cell, and
// the browser hands the edit's notices to the rename session.
#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/items/browser_item_parts.h"
#include "klu/dialogs/rename/rename_dialog.h"

namespace {

// The rename dialog's captions: a new folder is named, any other item renamed.
constexpr UINT kNewFolderCaption = 31335;
constexpr UINT kRenameCaption = 31336;

}  // namespace

BOOL CKluBrowser::RenameFocusedInDialog(BOOL newFolder) {
  kp::ComPtr<IKdaItem> item;
  if (FAILED(m_folder.GetFolder()->GetItem(m_folder.GetFocusItem(), item.Put(), 5)) || !item) return FALSE;
  CRenameDlg dialog(newFolder ? kNewFolderCaption : kRenameCaption, item.Get(), &m_wndThumbs);
  if (dialog.DoModal() != IDOK || dialog.GetNewName() == nullptr) return FALSE;
  if (!RenameFocused(dialog.GetNewName(), nullptr)) return FALSE;
  UpdateStatusText();
  return TRUE;
}

BOOL CKluBrowser::BeginRenameInPlace(BOOL newFolder) {
  const KDAITEM focus = m_folder.GetFocusItem();
  if (!m_folder.HasFolder() || focus == nullptr || m_wndThumbs.GetSafeHwnd() == nullptr) return FALSE;
  m_wndThumbs.EnsureVisible(focus);
  SThumbLayoutEntry entry;
  if (!m_wndThumbs.GetItemEntry(focus, &entry)) return FALSE;
  RECT label{};
  // A view whose cells show no name renames in the dialog.
  if (entry.itemClass == nullptr || !entry.itemClass->GetPartRect(klu::browser::kPartLabel, label)) {
    return RenameFocusedInDialog(newFolder);
  }
  // The part is inclusive; the edit takes its whole width and height.
  ++label.right;
  ++label.bottom;
  entry.itemClass->AdjustLabelEditRect(label);
  if (!m_wndThumbs.ConvertRect(&label, kThumbSpaceItem, kThumbSpaceClient, focus)) return FALSE;
  ::MapWindowPoints(m_wndThumbs.GetSafeHwnd(), m_hWnd, reinterpret_cast<POINT*>(&label), 2);
  if (!m_pRenameSession) m_pRenameSession = std::make_unique<CItemRenameSession>(m_hWnd, m_folder);
  return m_pRenameSession->Begin(this, label);
}

BOOL CKluBrowser::OnRenameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_pRenameSession) return FALSE;
  if (message == WM_COMMAND && lParam != 0) return m_pRenameSession->OnCommand(wParam, lParam);
  if (message != CItemRenameSession::kEndMessage) return FALSE;
  // The status bar names the item as it is now called.
  if (m_pRenameSession->OnEndMessage()) UpdateStatusText();
  // A refused name opens the edit again; otherwise the thumbnails take the keyboard back.
  if (!IsRenaming() && !m_bDestroying) m_wndThumbs.SetFocus();
  m_wndThumbs.Invalidate(FALSE);
  return TRUE;
}
