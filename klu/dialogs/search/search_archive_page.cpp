// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_archive_page.h"

#include <string>
#include <vector>

#include "klu/controls/medium_check_list.h"
#include "klu/dialogs/search/search_file_page.h"
#include "klu/dialogs/search/search_pattern.h"
#include "platform/ui/user.h"

// Fills the pattern and the list of media, watches that list, and turns both into filter settings
// on OK. Prepare has to run before the window is created, because OnInitDialog fills the list from
// the archive. After that, each handled change of the check marks, by click, button or Reset, ends
// in UpdateOk, which asks the list itself, so no separate count has to be kept.
void CSearchFileArchivePage::Prepare(IKdaFilter* filter, IKdaArchive* archive) {
  m_spFilter = kp::ComPtr<IKdaFilter>(filter);
  m_spArchive = kp::ComPtr<IKdaArchive>(archive);
}

BOOL CSearchFileArchivePage::OnInitDialog() {
  CCheckPropertyPage::OnInitDialog();
  m_cmbPattern.SubclassDlgItem(kPatternId, this);
  m_cmbPattern.LoadHistory(CSearchFilePage::kPatternHistory, kSearchAllFiles);
  m_lstMedia.SubclassDlgItem(kMediaId, this);
  FillMediumCheckList(m_lstMedia, m_spArchive.Get());
  UpdateOk();
  m_cmbPattern.SetEditSel(0, -1);
  return TRUE;
}

// The sheet's OK, beside the pages.
void CSearchFileArchivePage::UpdateOk() {
  const HWND sheet = ::GetParent(m_hWnd);
  ::EnableWindow(::GetDlgItem(sheet, IDOK), CheckedMediumIds(m_lstMedia).empty() ? FALSE : TRUE);
}

void CSearchFileArchivePage::Reset() {
  if (!m_hWnd) return;
  m_cmbPattern.SetCurSel(-1);
  m_cmbPattern.SetWindowText(kSearchAllFiles);
  CheckEveryEntry(m_lstMedia, 1);
  UpdateOk();
}

LRESULT CSearchFileArchivePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    const WORD id = LOWORD(wParam);
    if ((id == kCheckAllId || id == kCheckNoneId) && HIWORD(wParam) == BN_CLICKED) {
      // Checking entries from code is followed by an explicit UpdateOk here and in Reset, so the
      // button does not depend on the list sending a notification.
      CheckEveryEntry(m_lstMedia, id == kCheckNoneId ? 0 : 1);
      UpdateOk();
      return 0;
    }
    if (id == kExtCheckListClickId || (id == kMediaId && HIWORD(wParam) == LBN_SELCHANGE)) UpdateOk();
  }
  return CCheckPropertyPage::WindowProc(message, wParam, lParam);
}

void CSearchFileArchivePage::OnOK() {
  CString text;
  m_cmbPattern.GetWindowText(text);
  const std::wstring pattern = TrimmedSearchText(text.GetString());
  if (m_spFilter) m_spFilter->SetWildcards(IsAnySearchName(pattern) ? L"" : pattern.c_str());
  const std::vector<int32_t> checked = CheckedMediumIds(m_lstMedia);
  // The pattern is already in the filter here, but the medium ids and the history stay untouched.
  if (checked.empty()) return;
  // With every medium checked the medium group stays as it was.
  if (m_spFilter && static_cast<int>(checked.size()) < m_lstMedia.GetCount()) {
    m_spFilter->SetMediumIds(checked.data(), static_cast<int>(checked.size()));
  }
  // Added before SaveHistory, so the pattern just used is saved too. A blank one is not
  // remembered.
  if (!pattern.empty()) m_cmbPattern.AddToHistory(pattern.c_str(), FALSE);
  m_cmbPattern.SaveHistory();
}
