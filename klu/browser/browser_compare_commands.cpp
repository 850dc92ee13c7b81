// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's comparison command: the selected photos (or every photo of the folder when
// nothing is selected) compared side by side, the comparison's copy, move and delete commands
// running through the browser's file operations. A single photo is refused with a message.
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/fileops/compare_file_commands.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/dialogs/compare_images/compare_images_dialog.h"
#include "klu/shell/shell_helpers.h"

namespace {

constexpr UINT kCompareImagesCommand = 10019;
constexpr UINT kOnePhotoText = 30201;

}  // namespace

BOOL CKluBrowser::OnCompareCommand(UINT id) {
  if (id != kCompareImagesCommand) return FALSE;
  std::vector<std::wstring> paths;
  ItemPathCriteria criteria;
  criteria.images = criteria.targetPaths = true;
  CollectItemPaths(paths, true, criteria);
  if (paths.size() == 1) {
    AppMessageBoxId(m_hWnd, kOnePhotoText, MB_OK, -1);
  } else if (paths.size() > 1) {
    CBrowserCompareFileCommands fileCommands;
    CCompareImagesDlg dialog(this, paths);
    dialog.SetFileCommands(&fileCommands);
    dialog.DoModal();
  }
  return TRUE;
}
