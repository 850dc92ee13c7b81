// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's notices to the coordinator: the folder it opened, the item that has its focus
// (also when the coordinator asks), an item that went away, and that it became the active
// browser. The coordinator hands them on to the shell's windows (the module tab set makes the
// browser its active one; the panels follow its folder and focus). Without a coordinator they
// go nowhere.
#include "klu/browser/browser_frame.h"
#include "klu/browser/navigator_window.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"

void CKluBrowser::NotifyFolderOpened(IKluPath* location) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->BrowserFolderOpened(this, location);
}

uint32_t CKluBrowser::NavigatorOpenFlags() {
  const CKluCoordinator* coordinator = GetCoordinator();
  const auto* navigator = coordinator ? dynamic_cast<const CKluNavigator*>(coordinator->GetNavigator()) : nullptr;
  return navigator ? navigator->GetBrowseFlags() : 0;
}

void CKluBrowser::NotifyFocusItem(KDAITEM item) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->BrowserFocusChanged(this, m_folder.GetFolder(), item);
}

KDAITEM CKluBrowser::GetFocusedItem(IUnknown** folder) {
  *folder = m_folder.GetFolder();
  return m_folder.GetFocusItem();
}

void CKluBrowser::NotifyItemRemoved(KDAITEM item) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->BrowserItemRemoved(this, m_folder.GetFolder(), item);
}

void CKluBrowser::NotifyActivated(IUnknown* folder) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->SetActiveBrowser(this, folder);
}
