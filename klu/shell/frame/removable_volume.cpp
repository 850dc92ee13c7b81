// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame's answer to a connected removable volume: the import of its photos.
#include <string>

#include "klu/acquire/import/disk_device_config.h"
#include "klu/acquire/import/disk_device_dialog.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

BOOL CMainFrame::OnRemovableVolume(const wchar_t* root, BOOL switchToManager, BOOL force) {
  if (root == nullptr || *root == L'\0') return FALSE;
  NoteArrivedVolume(root);
  if (!force && (m_pCoordinator == nullptr || !m_pCoordinator->bDeviceChangeNotify)) return FALSE;
  if (switchToManager) {
    for (const int index : theModuleTabSet.GetOrder()) {
      if (theModuleTabSet.GetTabKind(index) != ModuleTab::kManager) continue;
      theModuleTabSet.Activate(index, FALSE);
      break;
    }
  }
  if (::IsIconic(m_hWnd)) ::ShowWindow(m_hWnd, SW_RESTORE);
  ::SetForegroundWindow(m_hWnd);
  // The import starts from the folder the browser shows and, after a transfer, shows the
  // folder the photos went to.
  CKluBrowser* browser = theModuleTabSet.GetActiveBrowser();
  wchar_t shown[MAX_PATH] = {};
  if (browser != nullptr) browser->GetCurrentFolderText(shown, MAX_PATH);
  std::wstring imported;
  if (OpenImportDialog(this, root, shown, TRUE, &imported) == IDCANCEL || imported.empty()) return TRUE;
  if (browser != nullptr) browser->BrowseToPath(imported.c_str());
  return TRUE;
}
