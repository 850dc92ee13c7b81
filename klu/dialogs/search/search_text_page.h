// SPDX-License-Identifier: GPL-3.0-or-later
// The text page of the search sheet: up to four rows, each a text that a chosen information
// field contains or does not contain, and whether all rows or any row must hold. A row's field
// and comparison are usable only while it has a text. Its values are remembered under the
// sheet's key; on OK a checked page writes its rows into the filter's text conditions, an
// unchecked one clears them. A checked page with no usable row is refused with a message.
#pragma once

#include <string>
#include <vector>

#include "kba/folder_filter.h"
#include "klu/dialogs/search/check_property_page.h"

class CSearchTextPage : public CCheckPropertyPage {
 public:
  static constexpr UINT kTemplate = 3301;
  static constexpr int kRows = 4;
  static constexpr int kModeId = 22241;
  // Row n (1..4): its text, field and comparison controls.
  static constexpr int TextId(int row) { return 22241 + row; }
  static constexpr int FieldId(int row) { return 22245 + row; }
  static constexpr int ComparisonId(int row) { return 22236 + row; }
  // Comparison codes in their combo order: contains, does not contain, row not used.
  static constexpr int kComparisonCodes[] = {4, 3, 0};
  static constexpr UINT kComparisonTexts[] = {31376, 31377, 31378};
  static constexpr int kDefaultField = 109;
  // The mode combo's entries: every row must hold (1), any row (2).
  static constexpr UINT kAllRowsText = 47202;
  static constexpr UINT kAnyRowText = 47203;
  // "Type the text to search for in at least one row."
  static constexpr UINT kNoTextText = 47201;

  CSearchTextPage();

  void SetFilter(IKdaFilter* filter) { m_pFilter = filter; }
  void SetChecked(int state, int updateTab) override;
  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  void OnOK() override;
  // Every row back to the default field, "contains" and no text; all rows must hold; unchecked.
  void Reset();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  struct Row {
    std::wstring text;
    int field = kDefaultField;
    int comparison = 4;
  };
  void FillCombos();
  void Load();
  void Store();
  void Show();
  void Read();
  void Enable();
  // The rows that take part: a text and a comparison other than "not used".
  std::vector<KdaInfoTextCondition> Conditions() const;

  IKdaFilter* m_pFilter = nullptr;
  int m_nMode = 1;
  Row m_rows[kRows];
};
