// SPDX-License-Identifier: GPL-3.0-or-later
// The search sheet: the modal dialog in which the user puts a search condition of the folder
// model together. It edits an `IKdaFilter` and, for a search, fills a list of the folders to
// search; it starts nothing itself. This form holds the file-name page: the folders to search
// with their subfolder switch (hidden while the sheet edits the browser's filter), and the
// file-name pattern, written into the filter's wildcard group on OK. The pattern's history and the
// subfolder switch are kept under "Dialogs\Search" on OK; Cancel writes nothing.
#pragma once

#include <vector>

#include "kba/folder_filter.h"
#include "kba/folder_items.h"
#include "klu/controls/values/history_combo_box.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdlg.h"

// The folders a search walks, filled by the sheet on OK.
struct KluSearchLocations {
  std::vector<kp::ComPtr<IKluPath>> paths;
  int includeSubfolders = 0;
};

class CSearchSheet : public CDialog {
 public:
  static constexpr UINT kTemplate = 45700;
  static constexpr int kLocationLabelId = 45701;
  static constexpr int kLocationId = 45702;
  static constexpr int kSubfoldersId = 45703;
  static constexpr int kPatternLabelId = 45704;
  static constexpr int kPatternId = 45705;
  static constexpr int kResetId = 30268;
  static constexpr UINT kSearchText = 30270;
  static constexpr wchar_t kRegistryKey[] = L"Dialogs\\Search";
  static constexpr wchar_t kPatternHistory[] = L"SearchFileName";
  static constexpr wchar_t kSubfoldersValue[] = L"SubFolders";
  // Separates the folders of the location field.
  static constexpr wchar_t kLocationSeparator = L';';

  // The caption text id, the parent, the filter to edit (one reference held), the list to fill
  // or null, the location shown first or null, and the filter mode (1: the browser's own
  // filter, the location controls hidden and OK keeping its own text).
  CSearchSheet(UINT captionId, CWnd* parent, IKdaFilter* filter, KluSearchLocations* locations, IKluPath* current,
               int filterMode);

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void HideLocation();
  void Reset();
  void FillLocations();

  UINT m_nCaptionId;
  kp::ComPtr<IKdaFilter> m_spFilter;
  KluSearchLocations* m_pLocations;
  kp::ComPtr<IKluPath> m_spCurrent;
  int m_nFilterMode;
  CHistoryComboBox m_cmbPattern;
};
