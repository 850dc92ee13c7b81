// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's multipage TIFF commands: the selected photos joined into one TIFF file in the
// folder of the focused item, and the focused TIFF file split into files of its pages.
#include <string>
#include <vector>

#include "klu/acquire/tiff/tiff_assembly_dialog.h"
#include "klu/acquire/tiff/tiff_split_dialog.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/item_paths.h"

namespace {

constexpr UINT kTiffAssemblyCommand = 10108, kTiffSplitCommand = 10109;

}  // namespace

BOOL CKluBrowser::OnTiffCommand(UINT id) {
  if (id == kTiffAssemblyCommand) {
    ItemPathCriteria criteria;
    criteria.needSelection = true;
    criteria.images = true;
    criteria.targetPaths = true;
    std::vector<std::wstring> files;
    CollectItemPaths(files, true, criteria);
    if (files.empty()) return TRUE;
    CDlgTiffAssembly dialog(this, GetFocusedFilePath().c_str(), files);
    dialog.DoModal();
    return TRUE;
  }
  if (id == kTiffSplitCommand) {
    const std::wstring path = GetFocusedFilePath();
    if (path.empty()) return TRUE;
    CDlgTiffSplit dialog(this, path.c_str());
    dialog.DoModal();
    return TRUE;
  }
  return FALSE;
}
