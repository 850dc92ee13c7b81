// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_file_page.h"

#include <string>

#include "kba/registry.h"
#include "klu/dialogs/search/search_pattern.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

void CSearchFilePage::Prepare(IKdaFilter* filter, KluSearchLocations* locations, IKluPath* current, int filterMode) {
  m_pFilter = filter;
  m_pLocations = locations;
  m_spCurrent = kp::ComPtr<IKluPath>(current);
  m_nFilterMode = filterMode;
}

BOOL CSearchFilePage::OnInitDialog() {
  CCheckPropertyPage::OnInitDialog();
  m_cmbPattern.SubclassDlgItem(kPatternId, this);
  m_cmbPattern.LoadHistory(kPatternHistory, kSearchAllFiles);
  // The filter's own pattern, when it has one, comes before the history's.
  wchar_t* pattern = nullptr;
  if (m_pFilter != nullptr) m_pFilter->GetWildcards(&pattern);
  if (pattern != nullptr && *pattern != L'\0') {
    m_cmbPattern.SetCurSel(-1);
    m_cmbPattern.SetWindowText(pattern);
  }
  if (m_nFilterMode) {
    for (const int id : {kLocationLabelId, kLocationId, kSubfoldersId}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  } else {
    wchar_t folder[MAX_PATH] = {};
    if (m_spCurrent) KluGetPathStringFromShellPathObjHack(m_spCurrent.Get(), folder, MAX_PATH);
    SetDlgItemText(kLocationId, folder);
  }
  CheckDlgButton(kSubfoldersId,
                 KbaLoadRegBOOLW(m_strRegistryKey.c_str(), kSubfoldersValue, TRUE, 0) ? BST_CHECKED : BST_UNCHECKED);
  m_cmbPattern.SetEditSel(0, -1);
  return TRUE;
}

void CSearchFilePage::Reset() {
  m_cmbPattern.SetCurSel(-1);
  m_cmbPattern.SetWindowText(kSearchAllFiles);
  CheckDlgButton(kSubfoldersId, BST_CHECKED);
}

void CSearchFilePage::OnOK() {
  CString text;
  m_cmbPattern.GetWindowText(text);
  const std::wstring pattern = TrimmedSearchText(text.GetString());
  KbaSaveRegBOOLW(m_strRegistryKey.c_str(), kSubfoldersValue, IsDlgButtonChecked(kSubfoldersId) == BST_CHECKED, 0);
  if (m_pFilter != nullptr) m_pFilter->SetWildcards(IsAnySearchName(pattern) ? L"" : pattern.c_str());
  if (!m_nFilterMode && m_pLocations != nullptr) FillLocations();
  if (!pattern.empty()) m_cmbPattern.AddToHistory(pattern.c_str(), FALSE);
  m_cmbPattern.SaveHistory();
}

// Each folder of the location field, in order; entries that give no location are left out.
void CSearchFilePage::FillLocations() {
  m_pLocations->paths.clear();
  m_pLocations->includeSubfolders = IsDlgButtonChecked(kSubfoldersId) == BST_CHECKED ? 1 : 0;
  CString text;
  GetDlgItemText(kLocationId, text);
  const std::wstring all = text.GetString();
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(kLocationSeparator, start);
    if (end == std::wstring::npos) end = all.size();
    const std::wstring folder = TrimmedSearchText(all.substr(start, end - start));
    kp::ComPtr<IKluPath> path;
    if (!folder.empty() && SUCCEEDED(KluCreateShellPathFromPath(folder.c_str(), path.Put()))) {
      m_pLocations->paths.push_back(path);
    }
    start = end + 1;
  }
}
