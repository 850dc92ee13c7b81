// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar's text panel: a search text and the field it is limited to (all fields, name,
// author, description, keywords or path), moved to and from the full-text condition of a
// catalogue query. Typing refilters after a delay that grows with the number of matches, so
// that large catalogues are not queried on every key; leaving the field refilters at once.
#pragma once

#include "klu/browser/bars/filter_bar_panel_base.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/themed/theme_tool_bar_button.h"

class CKluBrowserFilterBar_Text : public CKluBrowserFilterBar_PanelBase {
 public:
  static constexpr UINT kTemplate = 3039;
  static constexpr int kClearId = 20212;
  static constexpr int kCaptionId = 20213;
  static constexpr int kEditId = 20214;
  static constexpr int kFieldComboId = 20215;
  static constexpr int kClearIcon = 238;

  BOOL CreatePanel(CWnd* parent) override;
  BOOL LoadFromQuery(IKluIndexQuery* query, BOOL reset) override;
  void Reset() override;
  void ApplyToQuery(IKluIndexQuery* query) override;
  void RemoveFromQuery(IKluIndexQuery* query) override;

  // The field name of a combo entry (0 all fields, then name, author, description, keywords,
  // path): empty for all fields and for entries out of range.
  static const wchar_t* FieldName(int index);
  // The combo entry of a field name, compared without case; 0 for an empty or unknown name.
  static int FieldIndex(const wchar_t* name);
  // The refilter delay for a number of matches; a negative count (none known) waits longest.
  static UINT DelayForMatches(int32_t matches);

  const CString& SearchText() const { return searchText_; }
  int FieldIndex() const { return fieldIndex_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Takes the controls' values and refilters after the delay the match count asks for.
  void ScheduleDelayedRefilter();
  // The number of catalogue rows the current search matches; -1 when it cannot be counted.
  int32_t CountMatches() const;
  void RefilterNow();
  // The members into the controls, without the controls' notifications acting on them.
  void ShowValues();

  CString searchText_;
  CString fieldName_;
  int fieldIndex_ = 0;
  bool showing_ = false;
  CThemeEdit edit_;
  CThemeComboBox combo_;
  CThemeToolBarButton clear_;
};
