// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/fileops/compare_file_commands.h"

#include <cwchar>

#include "klu/browser/fileops/run_file_operation.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"

// Connects the compare preview to the browser's folder picker and file operations; a cancelled or
// empty choice returns FALSE and leaves *folder unchanged.
BOOL CBrowserCompareFileCommands::ChooseTargetFolder(HWND owner, BOOL copy, const wchar_t* startFolder,
                                                     std::wstring* folder) {
  wchar_t path[MAX_PATH] = {};
  // wcsncpy adds no zero when it fills its count, so the last element of the zeroed buffer stays
  // the terminator.
  if (startFolder) std::wcsncpy(path, startFolder, MAX_PATH - 1);
  if (!BrowseForFolder(owner, copy ? kCopyToFolderTitle : kMoveToFolderTitle, path) || !*path) return FALSE;
  *folder = path;
  return TRUE;
}

BOOL CBrowserCompareFileCommands::RunFileOperation(HWND owner, const wchar_t* folder, const wchar_t* source,
                                                   int operation) {
  // The leading :: is needed: without it the name would find this method instead of the free
  // function.
  return ::RunFileOperation(owner, folder, source, operation, FALSE, FALSE);
}
