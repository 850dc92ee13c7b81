// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/search/search_file_page.h"

#include <string>

#include "kba/folder_search.h"
#include "kba/registry.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/search/search_pattern.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"

// Turns the typed name pattern and the chosen place into a filter wildcard and a list of folders.
// Prepare has to run before the window is created, because OnInitDialog takes the first pattern
// from the filter and the start location from the current path. It keeps plain pointers to the
// filter and the location list, so both must outlive the page's use of them. Nothing is written to
// either until OnOK, which fills the list through FillLocations unless the filter mode is set.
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
  // A null or empty pattern leaves the text that LoadHistory put there.
  if (m_pFilter != nullptr) m_pFilter->GetWildcards(&pattern);
  if (pattern != nullptr && *pattern != L'\0') {
    // Has to precede the text: selecting -1 clears a combo box's edit field.
    m_cmbPattern.SetCurSel(-1);
    m_cmbPattern.SetWindowText(pattern);
  }
  // The chooser must exist before its start entry is selected, and before the filter mode hides it
  // by its id.
  SelectStartLocation(CreateLocationChooser());
  if (m_nFilterMode) {
    for (const int id : {kLocationLabelId, kLocationId, kSubfoldersId}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  }
  CheckDlgButton(kSubfoldersId,
                 KbaLoadRegBOOLW(m_strRegistryKey.c_str(), kSubfoldersValue, TRUE, 0) ? BST_CHECKED : BST_UNCHECKED);
  // Selects the whole pattern, so typing replaces it.
  m_cmbPattern.SetEditSel(0, -1);
  return TRUE;
}

// Takes over the rectangle and the id of the template's field, which is destroyed first so that
// the id finds the new control. Returns the index for SelectStartLocation to fall back on, or -1
// when the control can't be created.
int CSearchFilePage::CreateLocationChooser() {
  RECT place{};
  if (const HWND field = ::GetDlgItem(m_hWnd, kLocationId)) {
    ::GetWindowRect(field, &place);
    ScreenToClient(&place);
    ::DestroyWindow(field);
  }
  m_cmbLocation.SetThemed(TRUE);
  m_cmbLocation.SetFileSystemOnly(TRUE);
  if (!m_cmbLocation.Create(this, place, kLocationId, kDriveComboEditable | WS_TABSTOP)) return -1;
  // The dialog gives its font only to the controls of its template, so one created afterwards
  // needs it set.
  m_cmbLocation.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
  const int standard = m_cmbLocation.AddStandardEntries();
  m_cmbLocation.AddPictureFolders();
  return standard;
}

void CSearchFilePage::SelectStartLocation(int fallback) {
  if (!m_cmbLocation.m_hWnd) return;
  if (m_spCurrent) m_cmbLocation.SelectPath(m_spCurrent.Get());
  // Depth 0 means that nothing was selected. A search result built from one folder selects that
  // folder; one built from two or more has no single place to show and goes on to the fallback.
  if (m_cmbLocation.GetSelectedPathDepth() == 0 && m_spCurrent) {
    IKluPath** roots = nullptr;
    int count = 0;
    if (SUCCEEDED(KluGetPathRawDataFromSearchResultPathHack(m_spCurrent.Get(), &roots, &count)) && count == 1) {
      m_cmbLocation.SelectPath(roots[0]);
    }
  }
  if (m_cmbLocation.GetSelectedPathDepth() == 0) m_cmbLocation.SetCurSel(fallback);
}

// The chosen location stays as it is.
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
  // A pattern that matches any name is passed as an empty string, while the history below still
  // receives the text as typed, trimmed.
  if (m_pFilter != nullptr) m_pFilter->SetWildcards(IsAnySearchName(pattern) ? L"" : pattern.c_str());
  if (!m_nFilterMode && m_pLocations != nullptr) FillLocations();
  if (!pattern.empty()) m_cmbPattern.AddToHistory(pattern.c_str(), FALSE);
  m_cmbPattern.SaveHistory();
}

// The locations of the chosen entry, in order (more than one for a group entry).
void CSearchFilePage::FillLocations() {
  // Emptied first, so paths already in the list don't mix with the new choice.
  m_pLocations->paths.clear();
  m_pLocations->includeSubfolders = IsDlgButtonChecked(kSubfoldersId) == BST_CHECKED ? 1 : 0;
  // Without a chooser window the count is 0 and the list stays empty.
  const int count = m_cmbLocation.m_hWnd ? m_cmbLocation.GetSelectedPathDepth() : 0;
  for (int n = 0; n < count; ++n) {
    kp::ComPtr<IKluPath> path;
    m_cmbLocation.GetSelectedPathPart(n, path.Put());
    // A part that yields no path is skipped, so the list can be shorter than the count.
    if (path) m_pLocations->paths.push_back(path);
  }
}
