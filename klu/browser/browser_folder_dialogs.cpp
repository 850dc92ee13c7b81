// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands that open a folder dialog: the customisation of the selected folders
// and files (their icon) and the organiser of the favourite folders, which the favourites
// button and the favourites navigator open alike.
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/dialogs/customize_folder/customize_folder_dialog.h"
#include "klu/dialogs/favorites/favorite_organizer_dialog.h"
#include "klu/shell/favorite_folders.h"
#include "klu/utils/app_media_context.h"

namespace {

constexpr UINT kCustomizeFolderCommand = 10390;

}  // namespace

BOOL CKluBrowser::OnFolderDialogCommand(UINT id) {
  if (id == kOrganizeFavoritesCommand || id == kFavoritesCommand) {
    OrganizeFavorites();
    return TRUE;
  }
  if (id != kCustomizeFolderCommand) return FALSE;
  ItemPathCriteria criteria;
  criteria.needSelection = true;
  criteria.anyFile = true;
  criteria.selectedFolders = true;
  criteria.targetPaths = true;
  std::vector<std::wstring> folders;
  CollectItemPaths(folders, true, criteria);
  // Shown even when nothing was collected: the dialog then works on the focused item.
  CDlgCustomizeFolder dialog(this, GetAppMediaContext(), GetFocusedFilePath().c_str(), &folders);
  dialog.DoModal();
  return TRUE;
}
