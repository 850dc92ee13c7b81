// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's description, catalogue import and file list commands: each opens its dialog over
// the open folder.
#include "klu/browser/browser_frame.h"
#include "klu/dialogs/catalog_import/catalog_import_dialogs.h"
#include "klu/dialogs/descriptions/description_dialogs.h"
#include "klu/dialogs/file_list/file_list_dialog.h"
#include "klu/utils/app_media_context.h"

namespace {

// Each command known here opens one modal dialog on the open folder's handle, and any other id is
// turned down with FALSE so that another handler can take it.
constexpr UINT kFileListCommand = 10044, kExportDescriptionsCommand = 10042, kImportDescriptionsCommand = 10054,
               kImportCatalogueCommand = 10053;

}  // namespace

BOOL CKluBrowser::OnListCommand(UINT id) {
  // The last branch below opens the description import without testing the id, so a new command
  // needs both a place in this test and a branch of its own.
  if (id != kFileListCommand && id != kExportDescriptionsCommand && id != kImportDescriptionsCommand &&
      id != kImportCatalogueCommand) {
    return FALSE;
  }
  // Without a folder the command counts as handled, though no dialog opens.
  if (!m_folder.HasFolder()) return TRUE;
  IUnknown* const folder = m_folder.GetFolderHandle();
  if (id == kFileListCommand) {
    CGenFileListDlg(folder, GetAppMediaContext(), this).DoModal();
  } else if (id == kExportDescriptionsCommand) {
    CExportDescriptionsDlg(folder, nullptr).DoModal();
  } else if (id == kImportCatalogueCommand) {
    CImportACDSeeXMLDlg(folder, nullptr).DoModal();
  } else {
    CImportDescriptionsDlg(folder, nullptr).DoModal();
  }
  return TRUE;
}
