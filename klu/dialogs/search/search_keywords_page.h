// SPDX-License-Identifier: GPL-3.0-or-later
// The keywords page of the search sheet: the keywords a photo must have all of, any of or none
// of, typed or added from the keyword tree, or photos without any keyword. Its values and the
// tree's state are remembered under the sheet's key; on OK a checked page writes the keyword
// condition into the filter, an unchecked one clears it. A checked page that asks for listed
// keywords without naming one is refused with a message.
#pragma once

#include <memory>
#include <string>

#include "kba/folder_filter.h"
#include "kbadlgs/keyword_tree.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/dialogs/search/check_property_page.h"

class CSearchKeywordsPage : public CCheckPropertyPage {
 public:
  static constexpr UINT kTemplate = 3300;
  static constexpr int kModeId = 22229;
  static constexpr int kTextId = 22227;
  static constexpr int kTreeId = 22228;
  static constexpr int kAddId = 22226;
  // The mode combo's entries in order: all of them, any of them, none of them, without keywords.
  static constexpr UINT kModeTexts[] = {48130, 48131, 48132, 48133};
  static constexpr int kWithoutKeywords = 3;
  // "Type the keywords to search for, choose photos without keywords, or switch the page off."
  static constexpr UINT kNoKeywordText = 48134;

  CSearchKeywordsPage();

  void SetFilter(IKdaFilter* filter) { m_pFilter = filter; }
  void SetChecked(int state, int updateTab) override;
  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  void OnOK() override;
  // Any of the keywords and no text, unchecked.
  void Reset();
  // The tree's selected keywords joined by blanks, a name with a blank between double quotes,
  // appended to `text` with one blank between.
  static std::wstring AddNames(const std::wstring& text, const std::wstring* names, int count);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct TreeFree {
    void operator()(CKwgKeywords* tree) const;
  };
  void CreateTree();
  void Enable();
  void Read();
  void AddSelection();

  IKdaFilter* m_pFilter = nullptr;
  CHistoryComboBox m_cmbText;
  std::unique_ptr<CKwgKeywords, TreeFree> m_pTree;
  int m_nMode = 1;
  std::wstring m_strText;
};
