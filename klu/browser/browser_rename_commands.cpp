// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming the browser's focused item: the thumbnail control opens its edit over the item's name
// (or its rename dialog) and ends it.
#include "klu/browser/browser_frame.h"

BOOL CKluBrowser::BeginRenameInPlace(BOOL newFolder) {
  const KDAITEM focus = m_folder.GetFocusItem();
  if (!m_folder.HasFolder() || focus == nullptr || m_wndThumbs.GetSafeHwnd() == nullptr) return FALSE;
  return m_wndThumbs.BeginRename(focus, newFolder);
}
