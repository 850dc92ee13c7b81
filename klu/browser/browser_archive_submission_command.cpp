// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's command that sends the selected photos into the document archive: the archive
// submission dialog opens on them; with no photo selected nothing opens.
#include "klu/browser/browser_frame.h"
#include "klu/wizards/archive/archive_dialog.h"

namespace {

constexpr UINT kArchiveSubmissionCommand = 10738;  // IDM_BROWSE_OKRS

}  // namespace

BOOL CKluBrowser::OnArchiveSubmissionCommand(UINT id) {
  if (id != kArchiveSubmissionCommand) return FALSE;
  std::vector<std::wstring> photos;
  CollectSelectedPhotos(photos);
  if (photos.empty()) return TRUE;
  COKRSDialog dialog(this, std::move(photos));
  dialog.DoModal();
  return TRUE;
}
