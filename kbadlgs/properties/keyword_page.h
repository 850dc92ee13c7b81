// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's keywords page: the photo's keywords as a sorted list beside the
// user's keyword tree. Keywords are assigned from the tree (the photo's own shown grey there),
// pasted from the clipboard, typed into the tree as new keywords, and removed from the photo.
// The photo's keywords are a set without regard to case; the page is modified when the set
// differs from the keywords the photo had at load.
#pragma once

#include <string>
#include <vector>

#include "kba/keywords.h"
#include "kbadlgs/keywords/keyword_tree.h"
#include "kbadlgs/properties/properties_page.h"
#include "platform/ui/afx/afxlist.h"

class CKeywordPP : public CPropertiesPP {
 public:
  CKeywordPP();
  ~CKeywordPP() override;
  CKeywordPP(const CKeywordPP&) = delete;
  CKeywordPP& operator=(const CKeywordPP&) = delete;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

  int SaveData(IKdaItem* item) override;
  int IsModified() override;
  int ClearData() override;
  void LoadData(IKdaItem* item) override;
  void SetPaths(const wchar_t* keywordFolder, const wchar_t* audioEditor) override;

  // The tree's own state (its categories' expansion) under the dialog's key; nothing for an
  // empty key.
  void SaveTreeState(const wchar_t* key) const;
  void LoadTreeState(const wchar_t* key);

  CKwgKeywords* Tree() const { return tree; }
  CListCtrl& List() { return list; }
  // The photo's keywords as the page holds them, in the set's order.
  std::vector<std::wstring> Keywords() const;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateTree();
  void FitColumn();
  void Assign();
  // Pastes the clipboard's text as keywords: false when the clipboard cannot be opened or holds
  // no text, so that the selected tree keywords are assigned instead.
  bool PasteKeywords();
  void AddRow(const wchar_t* keyword);
  void Remove();
  void NewKeyword();
  void UpdateRemoveButton();
  void UpdateNewButton();

  CKwgKeywords* tree = nullptr;
  CListCtrl list;
  HKEYWORDSET keywords = 0;
  // The value of item 9 as read: wide strings, each ended by a zero, one more at the end.
  std::vector<wchar_t> keywordsAtLoad;
  std::wstring keywordFolder;
  BOOL bContentsReadOnly = FALSE;
};
