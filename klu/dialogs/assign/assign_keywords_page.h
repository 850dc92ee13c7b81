// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword page of the batch assignment dialog: keywords picked in the user's keyword tree
// go into a list of keywords to add and a list of keywords to remove (a keyword in a list shows
// grayed in the tree, so it stands in one list once); a box removes every keyword of a photo
// first. New keywords can be made in the tree from here. The only page that stays usable in
// the dialog's keywords-only mode.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kba/keywords.h"
#include "kbadlgs/keyword_tree.h"
#include "klu/dialogs/assign/assign_page.h"
#include "platform/ui/afx/afxlist.h"

class CAssignTextPPKeywords : public CAssignTextPP {
 public:
  static constexpr UINT kTemplate = 3029;
  static constexpr int kTreePlaceId = 20621, kTreeAfterId = 22624;
  static constexpr int kAddListId = 20620, kRemoveListId = 20622;
  static constexpr int kToAddId = 20590, kOutOfAddId = 20584, kToRemoveId = 20591, kOutOfRemoveId = 20585;
  static constexpr int kRemoveAllId = 20605, kNewTextId = 20616, kCreateId = 20577, kDeleteId = 20587;
  static constexpr uint32_t kKeywordsItem = 9;
  static constexpr UINT kExistsText = 30851;
  static constexpr int kNewTextLength = 512;

  CAssignTextPPKeywords() : CAssignTextPP(kTemplate) {}
  ~CAssignTextPPKeywords() override;

  void LoadSettings(const std::wstring& key, int reset) override;
  void SaveSettings(const std::wstring& key) override;
  int ReadControls(int* flags) override;
  void UpdateControls() override;
  int ApplyToItem(IKdaItem* item) override;
  void SetChecked(int state, int updateTab) override;
  BOOL OnInitDialog() override;

  // The keywords of a set, in the set's order.
  static std::vector<std::wstring> KeywordsOf(HKEYWORDSET set);
  CKwgKeywords* Tree() const { return m_pTree.get(); }

  HKEYWORDSET m_hRemove = 0;
  HKEYWORDSET m_hAdd = 0;
  int m_bRemoveAll = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  struct TreeFree {
    void operator()(CKwgKeywords* tree) const;
  };

  void CreateTree();
  void PutSelectionInto(CListCtrl& list);
  void TakeOutOf(CListCtrl& list);
  void CreateKeyword();
  void EnableLists();
  void EnableCreate();
  void FillList(CListCtrl& list, HKEYWORDSET set);
  static void ReadList(const CListCtrl& list, HKEYWORDSET& set);
  bool Enabled() const { return m_nChecked != 0; }

  std::unique_ptr<CKwgKeywords, TreeFree> m_pTree;
  CListCtrl m_listRemove;
  CListCtrl m_listAdd;
};
