// SPDX-License-Identifier: GPL-3.0-or-later
// The first page of the search sheet when it searches the offline archive, always in force: the
// file-name pattern (the same history as the folder search) and the archived media to search,
// all checked at first (and again after Reset, with every name). The sheet's OK is enabled only
// while a medium is checked; on OK the pattern goes into the filter's wildcard group and, when
// only some media are checked, their ids into its medium group.
#pragma once

#include "kba/archive.h"
#include "kba/folder_filter.h"
#include "klu/controls/ext_check_list_box.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/dialogs/search/check_property_page.h"
#include "platform/com/unknown.h"

class CSearchFileArchivePage : public CCheckPropertyPage {
 public:
  static constexpr UINT kTemplate = 3298;
  static constexpr int kMediaId = 22206;
  static constexpr int kCheckAllId = 22207;
  static constexpr int kCheckNoneId = 22208;
  static constexpr int kPatternId = 22209;

  CSearchFileArchivePage() : CCheckPropertyPage(kTemplate) {}

  // What the sheet hands over before the page's window exists: the filter to edit and the
  // archive (one reference each).
  void Prepare(IKdaFilter* filter, IKdaArchive* archive);
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Any name, every medium.
  void Reset();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateOk();

  kp::ComPtr<IKdaFilter> m_spFilter;
  kp::ComPtr<IKdaArchive> m_spArchive;
  CHistoryComboBox m_cmbPattern;
  CExtCheckListBox m_lstMedia;
};
