// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's file list command: the generator dialog over the open folder, in the
// application's media context.
#include "klu/browser/browser_frame.h"
#include "klu/dialogs/file_list/file_list_dialog.h"
#include "klu/utils/app_media_context.h"

namespace {

constexpr UINT kFileListCommand = 10044;

}  // namespace

BOOL CKluBrowser::OnListCommand(UINT id) {
  if (id != kFileListCommand) return FALSE;
  if (!m_folder.HasFolder()) return TRUE;
  CGenFileListDlg dialog(m_folder.GetFolderHandle(), GetAppMediaContext(), this);
  dialog.DoModal();
  return TRUE;
}
