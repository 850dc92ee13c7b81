// SPDX-License-Identifier: GPL-3.0-or-later
// The browser window's item operations: its folder and its window handed to the operations.
#include "klu/browser/browser_frame.h"
#include "klu/browser/operations/clipboard_operations.h"
#include "klu/browser/operations/drag_data.h"
#include "klu/browser/operations/item_operations.h"
#include "klu/utils/app_media_context.h"

// Connects the browser window's item commands to the free functions that do the work, adding the
// window as owner and the window's folder. Where a member and a free function share a name, the
// leading :: is needed, because the plain name would find the member. The `test` flag is passed
// through, so a call with it only tells whether the command is available.
BOOL CKluBrowser::DeleteSelection(BOOL test, BOOL permanent) {
  const BOOL deleted = ::DeleteSelection(m_hWnd, m_folder, test, permanent);
  // A test call also answers TRUE but deletes nothing, so it must not refresh the bar.
  if (deleted && !test) RefreshBurnBar();
  return deleted;
}

BOOL CKluBrowser::CopySelectionTo(BOOL test, const wchar_t* folder) {
  return ::CopySelectionTo(m_hWnd, m_folder, test, folder);
}

BOOL CKluBrowser::MoveSelectionTo(BOOL test, const wchar_t* folder) {
  return ::MoveSelectionTo(m_hWnd, m_folder, test, folder);
}

BOOL CKluBrowser::BeginRenameFocused(BOOL test, BOOL newFolder) {
  // The test depends on the focused item alone; `newFolder` matters only when the editing really
  // starts.
  if (test) return CanRenameFocused(m_folder);
  return BeginRenameInPlace(newFolder);
}

BOOL CKluBrowser::RenameFocused(const wchar_t* newName, bool* retry) {
  return ::RenameFocused(m_hWnd, m_folder, newName, retry);
}

BOOL CKluBrowser::ShellExecuteItem(IKdaItem* item, int verb, BOOL test) {
  return ::ShellExecuteItem(m_hWnd, item, verb, test, m_folder.GetNotify());
}

BOOL CKluBrowser::CopyFocusedImage(BOOL test) { return ::CopyFocusedImage(m_folder, test); }

BOOL CKluBrowser::CutSelection(BOOL test) { return ::CutSelection(m_hWnd, m_folder, test); }

BOOL CKluBrowser::CopySelection(BOOL test) { return ::CopySelection(m_hWnd, m_folder, test); }

BOOL CKluBrowser::PasteIntoFolder(BOOL asLinks, BOOL test) {
  const BOOL pasted = ::PasteIntoFolder(m_hWnd, m_folder, asLinks, test);
  if (pasted && !test) RefreshBurnBar();
  return pasted;
}

BOOL CKluBrowser::BeginDrag(OwnDrag* own) {
  // The last argument is null because the effect of the drop is not wanted here; the result tells
  // only whether the drag ran.
  return ::BeginDrag(m_hWnd, m_folder, GetAppMediaContext(), own, nullptr);
}

void CKluBrowser::NotifySiteBar() {
  // The folder's setting does not prove that the bar's window exists, so its handle is checked
  // before the refresh.
  if (m_folder.ShowsHtmlSiteBar() && m_wndHtmlSiteBar.GetSafeHwnd() != nullptr) m_wndHtmlSiteBar.Refresh(0x101);
}
