// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's custom information page: the user's own fields, as the custom
// information file defines them, each edited as text, as a date or from its list of choices.
#pragma once

#include <array>
#include <string>

#include "kbadlgs/properties/information_page_list.h"

class CCustomInfoPP : public CInformationListPage {
 public:
  CCustomInfoPP();

  int SaveData(IKdaItem* item) override;
  int IsModified() override;
  void LoadData(IKdaItem* item) override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  using Texts = std::array<std::wstring, kInfoMaxCustomFields>;
  // The rows' values as the list shows them now.
  void CollectRows();
  BOOL AcceptDate(MetadataEditResult& edit);

  Texts values, loadedValues;
};
