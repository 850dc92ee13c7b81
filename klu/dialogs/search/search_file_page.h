// SPDX-License-Identifier: GPL-3.0-or-later
// The first page of the search sheet, always in force: the place to search, chosen in the
// location chooser among the standard places and the picture folders, with its subfolder switch (hidden while the sheet edits the browser's own filter), and the file-name
// pattern, written into the filter's wildcard group on OK. The pattern's history and the
// subfolder switch are kept under the sheet's key on OK; Cancel writes nothing.
#pragma once

#include <vector>

#include "kba/folder_filter.h"
#include "kba/folder_items.h"
#include "klu/controls/drive_combo/drive_combo_box.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/dialogs/search/check_property_page.h"
#include "platform/com/unknown.h"

// The folders a search walks, filled by the sheet on OK.
struct KluSearchLocations {
  std::vector<kp::ComPtr<IKluPath>> paths;
  int includeSubfolders = 0;
};

class CSearchFilePage : public CCheckPropertyPage {
 public:
  static constexpr UINT kTemplate = 3297;
  static constexpr int kLocationId = 22205;
  static constexpr int kLocationLabelId = 22210;
  static constexpr int kPatternId = 22209;
  static constexpr int kSubfoldersId = 22211;
  static constexpr wchar_t kPatternHistory[] = L"SearchFileName";
  static constexpr wchar_t kSubfoldersValue[] = L"SubFolders";

  CSearchFilePage() : CCheckPropertyPage(kTemplate) {}

  // What the sheet hands over before the page's window exists: the filter, the list to fill or
  // null, the location shown first or null, and the filter mode (nonzero hides the locations).
  void Prepare(IKdaFilter* filter, KluSearchLocations* locations, IKluPath* current, int filterMode);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Any name, with subfolders.
  void Reset();

 private:
  // The chooser in the place of the template's location field, filled; its default entry.
  int CreateLocationChooser();
  // The sheet's location, else the one folder a search result was made from, else `fallback`.
  void SelectStartLocation(int fallback);
  void FillLocations();

  IKdaFilter* m_pFilter = nullptr;
  KluSearchLocations* m_pLocations = nullptr;
  kp::ComPtr<IKluPath> m_spCurrent;
  int m_nFilterMode = 0;
  CHistoryComboBox m_cmbPattern;
  CDriveComboBox m_cmbLocation;
};
