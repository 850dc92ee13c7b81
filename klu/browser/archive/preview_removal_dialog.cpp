// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/archive/preview_removal_dialog.h"

#include <vector>

#include "klu/controls/medium_check_list.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/user.h"

// Lists the archive's media with check boxes and removes the large previews of the checked ones.
// `OnInitDialog` fills the list, `WindowProc` serves the two buttons that set or clear every
// entry, and `OnOK` reads the checks before it ends the dialog and then works on the archive.
CRemovePreviewDialog::CRemovePreviewDialog(CWnd* parent, IKdaArchive* archive)
    : CDialog(kTemplate, parent), m_archive(archive) {}

BOOL CRemovePreviewDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstMedia.SubclassDlgItem(kMediaId, this);
  FillMediumCheckList(m_lstMedia, m_archive.Get());
  return TRUE;
}

void CRemovePreviewDialog::OnOK() {
  const std::vector<int32_t> checked = CheckedMediumIds(m_lstMedia);
  if (checked.empty()) return;
  // With 3 entries, 3 checked ids mean a single call for the whole archive; 2 checked ids mean one
  // call for each medium.
  const bool all = static_cast<int>(checked.size()) == m_lstMedia.GetCount();
  WaitCursor wait;
  CDialog::OnOK();
  // Failures of the archive are not reported here.
  if (all) {
    m_archive->RemoveAllLargePreviews();
    return;
  }
  for (const int32_t id : checked) m_archive->RemoveLargePreviews(id);
}

LRESULT CRemovePreviewDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == kCheckAllId || LOWORD(wParam) == kUncheckAllId) {
      CheckEveryEntry(m_lstMedia, LOWORD(wParam) == kCheckAllId ? 1 : 0);
      return 0;
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
