// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands on the offline archive and its plug-in commands: copying archived
// items back to disk, removing the archive's large previews, and handing the shown items to a
// plug-in program (archived items are copied to disk first).
#include "kba/archive.h"
#include "klu/browser/archive/browser_materialize.h"
#include "klu/browser/archive/preview_removal_dialog.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/plugin_hand_over.h"
#include "klu/shell/options/plugin_menu_items.h"
#include "klu/utils/wait_cursor.h"

namespace {

constexpr UINT kMaterializeCommand = 10059;
constexpr UINT kRemovePreviewsCommand = 10557;
constexpr UINT kLastPluginCommand = kFirstPluginCommand + 99;

}  // namespace

const std::vector<CKLUPlugins_MenuItem>* CKluBrowser::PluginMenuItems() { return GetAppPluginMenuItems(); }

BOOL CKluBrowser::GetArchiveObject(IKdaArchive** archive) {
  if (archive == nullptr) return FALSE;
  *archive = nullptr;
  WaitCursor wait;
  if (!m_folder.HasFolder()) return FALSE;
  // The single selected item, else the folder itself.
  KDAITEM item = nullptr;
  if (m_folder.IsSingleSelection()) {
    const std::vector<KDAITEM> selected = m_folder.GetItemArray(KDA_LIST_SELECTION);
    if (!selected.empty()) item = selected.front();
  }
  void* object = nullptr;
  if (FAILED(m_folder.GetFolder()->BindItemToObject(item, IID_IKdaArchive, &object, FALSE)) || object == nullptr) {
    return FALSE;
  }
  *archive = static_cast<IKdaArchive*>(object);
  return TRUE;
}

BOOL CKluBrowser::OnArchiveCommand(UINT id) {
  if (id == kMaterializeCommand) {
    MaterializeView();
    return TRUE;
  }
  if (id == kRemovePreviewsCommand) {
    kp::ComPtr<IKdaArchive> archive;
    if (GetArchiveObject(archive.Put())) {
      CRemovePreviewDialog dialog(this, archive.Get());
      dialog.DoModal();
    }
    return TRUE;
  }
  if (id < kFirstPluginCommand || id > kLastPluginCommand) return FALSE;
  const std::vector<CKLUPlugins_MenuItem>* plugins = PluginMenuItems();
  if (plugins == nullptr || !m_folder.HasFolder()) return TRUE;
  // Items that are not plain files (archived media) are copied to disk first.
  const SelectionCaps& caps = m_folder.GetSelectionCaps();
  const uint32_t concerned = m_folder.HasSelection() ? caps.capsSelected : caps.capsAll;
  RunPluginCommand(*plugins, id - kFirstPluginCommand, {m_folder.GetPath(), m_folder.GetFolder()},
                   (concerned & item_caps::kZombie) != 0 ? BrowserMaterializer(*this) : MaterializeItems{});
  return TRUE;
}
