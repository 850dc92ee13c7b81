// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialog in which the user makes a keyword or a category in the keyword tree, or
// changes the name, description, category and kind of one. Every change goes through the
// tree's own operations; the dialog keeps no keyword of its own.
#pragma once

#include <string>

#include "kbadlgs/keywords/keyword_tree.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"

class CKwgKeywordsNewDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 169;
  static constexpr int kNameId = 1317;
  static constexpr int kCategoryFlagId = 1318;
  static constexpr int kCategoryListId = 1319;
  static constexpr int kDescriptionId = 1320;

  // The keyword to change, or null for a new one under the default category (null: the top
  // level) with the given name (null: empty). A null parent window means the main window.
  CKwgKeywordsNewDlg(CKwgKeywords* keywords, KwgKeywordHandle keyword, KwgCategoryHandle defaultCategory,
                     const wchar_t* name, CWnd* parent);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // An empty name keeps the dialog open; a name another keyword has is refused with a
  // warning and keeps it open too.
  void OnOK() override;

 private:
  void FillCategories();
  void Warn(UINT textId);

  CKwgKeywords* keywords_;
  KwgKeywordHandle keyword_;
  KwgCategoryHandle defaultCategory_;
  int isCategory_ = 0;
  CComboBox categories_;
  std::wstring description_;
  std::wstring name_;
};
