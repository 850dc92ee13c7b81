// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming the browser's focused item in place: the edit opens over the name of its cell, and
// the browser hands the edit's notices to the rename session.
#include <algorithm>

#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/items/browser_item_parts.h"

namespace {

// A cell without a name part gets an edit of this height along its bottom.
constexpr int kFallbackEditHeight = 20;

}  // namespace

BOOL CKluBrowser::BeginRenameInPlace() {
  const KDAITEM focus = m_folder.GetFocusItem();
  if (!m_folder.HasFolder() || focus == nullptr || m_wndThumbs.GetSafeHwnd() == nullptr) return FALSE;
  m_wndThumbs.EnsureVisible(focus);
  SThumbLayoutEntry entry;
  if (!m_wndThumbs.GetItemEntry(focus, &entry)) return FALSE;
  RECT label{};
  if (entry.itemClass != nullptr && entry.itemClass->GetPartRect(klu::browser::kPartLabel, label)) {
    // The part is inclusive; the edit takes its whole width and height.
    ++label.right;
    ++label.bottom;
    entry.itemClass->AdjustLabelEditRect(label);
  } else {
    const int width = entry.right - entry.left;
    const int height = entry.bottom - entry.top;
    label = {0, std::max(0, height - kFallbackEditHeight), width, height};
  }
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
