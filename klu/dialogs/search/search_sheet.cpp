// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_sheet.h"

#include <string>

#include "kba/registry.h"
#include "klu/dialogs/search/search_pattern.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"


CSearchSheet::CSearchSheet(UINT captionId, CWnd* parent, IKdaFilter* filter, KluSearchLocations* locations,
                           IKluPath* current, int filterMode)
    : CDialog(kTemplate, parent),
      m_nCaptionId(captionId),
      m_spFilter(filter),
      m_pLocations(locations),
      m_spCurrent(current),
      m_nFilterMode(filterMode) {}

BOOL CSearchSheet::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadText(m_nCaptionId).c_str());
  m_cmbPattern.SubclassDlgItem(kPatternId, this);
  m_cmbPattern.LoadHistory(kPatternHistory, kSearchAllFiles);
  // The filter's own pattern, when it has one, comes before the history's.
  wchar_t* pattern = nullptr;
  if (m_spFilter) m_spFilter->GetWildcards(&pattern);
  if (pattern != nullptr && *pattern != L'\0') {
    m_cmbPattern.SetCurSel(-1);
    m_cmbPattern.SetWindowText(pattern);
  }
  if (m_nFilterMode) {
    HideLocation();
  } else {
    SetDlgItemText(IDOK, LoadText(kSearchText).c_str());
    wchar_t folder[MAX_PATH] = {};
    if (m_spCurrent) KluGetPathStringFromShellPathObjHack(m_spCurrent.Get(), folder, MAX_PATH);
    SetDlgItemText(kLocationId, folder);
    CheckDlgButton(kSubfoldersId, KbaLoadRegBOOLW(kRegistryKey, kSubfoldersValue, TRUE, 0) ? BST_CHECKED : BST_UNCHECKED);
  }
  m_cmbPattern.SetEditSel(0, -1);
  m_cmbPattern.SetFocus();
  return FALSE;
}

BOOL CSearchSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kResetId && HIWORD(wParam) == BN_CLICKED) {
    Reset();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Hides the location controls and moves what lies below them up into their place.
void CSearchSheet::HideLocation() {
  RECT location{}, pattern{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, kLocationLabelId), &location);
  ::GetWindowRect(::GetDlgItem(m_hWnd, kPatternLabelId), &pattern);
  const int shift = pattern.top - location.top;
  for (const int id : {kLocationLabelId, kLocationId, kSubfoldersId}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  for (const int id : {kPatternLabelId, kPatternId, kResetId, IDOK, IDCANCEL}) {
    const HWND control = ::GetDlgItem(m_hWnd, id);
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    ::SetWindowPos(control, nullptr, place.left, place.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, window.bottom - window.top - shift,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSearchSheet::Reset() {
  m_cmbPattern.SetCurSel(-1);
  m_cmbPattern.SetWindowText(kSearchAllFiles);
  if (!m_nFilterMode) CheckDlgButton(kSubfoldersId, BST_CHECKED);
}

void CSearchSheet::OnOK() {
  CString text;
  m_cmbPattern.GetWindowText(text);
  const std::wstring pattern = TrimmedSearchText(text.GetString());
  if (m_spFilter) m_spFilter->SetWildcards(IsAnySearchName(pattern) ? L"" : pattern.c_str());
  if (!m_nFilterMode) {
    KbaSaveRegBOOLW(kRegistryKey, kSubfoldersValue, IsDlgButtonChecked(kSubfoldersId) == BST_CHECKED, 0);
    if (m_pLocations != nullptr) FillLocations();
  }
  if (!pattern.empty()) m_cmbPattern.AddToHistory(pattern.c_str(), FALSE);
  m_cmbPattern.SaveHistory();
  CDialog::OnOK();
}

// Each folder of the location field, in order; entries that give no location are left out.
void CSearchSheet::FillLocations() {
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
