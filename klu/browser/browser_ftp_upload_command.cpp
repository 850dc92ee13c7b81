// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's FTP upload: the selected files and folders (all of the folder's files when
// nothing is selected) go to the FTP upload dialog with the current folder as the base of the
// names on the server.
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/net/ftp_upload_dialog.h"

namespace {

constexpr UINT kFtpUploadCommand = 10050;

}  // namespace

BOOL CKluBrowser::OnFtpUploadCommand(UINT id) {
  if (id != kFtpUploadCommand) return FALSE;
  ItemPathCriteria criteria;
  criteria.anyFile = true;
  criteria.selectedFolders = true;
  std::vector<std::wstring> paths;
  CollectItemPaths(paths, true, criteria);
  if (paths.empty()) return TRUE;
  wchar_t current[MAX_PATH] = {};
  GetCurrentFolderText(current, MAX_PATH);
  CFTPDlg dialog(this, paths, current, FALSE);
  dialog.DoModal();
  return TRUE;
}
