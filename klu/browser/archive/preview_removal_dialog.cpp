// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/archive/preview_removal_dialog.h"

#include <vector>

#include "klu/utils/wait_cursor.h"
#include "platform/com/malloc.h"
#include "platform/ui/user.h"

CRemovePreviewDialog::CRemovePreviewDialog(CWnd* parent, IKdaArchive* archive)
    : CDialog(kTemplate, parent), m_archive(archive) {}

BOOL CRemovePreviewDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_lstMedia.SubclassDlgItem(kMediaId, this);
  int32_t count = 0;
  if (m_archive && SUCCEEDED(m_archive->GetMediumCount(&count)) && count > 0) {
    std::vector<int32_t> ids(static_cast<size_t>(count), -1);
    m_archive->GetMediumIds(ids.data(), count);
    for (const int32_t id : ids) {
      wchar_t* name = nullptr;
      if (id == -1 || FAILED(m_archive->GetMediumName(id, &name))) continue;
      const int entry = m_lstMedia.AddString(name ? name : L"");
      CoTaskMemFree(name);
      m_lstMedia.SetItemData(entry, static_cast<DWORD_PTR>(static_cast<uint32_t>(id)));
      m_lstMedia.SetCheck(entry, 1);
    }
  }
  return TRUE;
}

void CRemovePreviewDialog::CheckAll(int check) {
  for (int entry = 0; entry < m_lstMedia.GetCount(); ++entry) m_lstMedia.SetCheck(entry, check);
}

void CRemovePreviewDialog::OnOK() {
  std::vector<int32_t> checked;
  for (int entry = 0; entry < m_lstMedia.GetCount(); ++entry) {
    if (m_lstMedia.GetCheck(entry)) checked.push_back(static_cast<int32_t>(m_lstMedia.GetItemData(entry)));
  }
  if (checked.empty()) return;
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
      CheckAll(LOWORD(wParam) == kCheckAllId ? 1 : 0);
      return 0;
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
