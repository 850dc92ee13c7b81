// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of the folders searched for 8bf filter plug-ins. A changed list is
// written at once, the editor's plug-in menu is built again at its next opening and the
// plug-in scanner starts over the new folders.
#pragma once

#include <vector>

#include "platform/ui/afx/afxsheet.h"

class CSetupPluginsPage : public CPropertyPage {
 public:
  static constexpr UINT kTemplate = 3334;
  static constexpr int kListId = 22439, kAddId = 22440, kRemoveId = 22441, kRemoveAllId = 22442;
  static constexpr UINT kPickerTitle = 30581;
  static constexpr UINT kRemoveQuestion = 39303, kRemoveAllQuestion = 39304, kAlreadyListed = 39305;

  CSetupPluginsPage() : CPropertyPage(kTemplate) {}

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The list box's folders in order, each ended by a zero and the list by one more; empty for
  // an empty list box.
  std::vector<wchar_t> CurrentList() const;
  bool Changed() const { return CurrentList() != committed; }
  void EnableButtons();
  void Add();
  void Remove();
  void RemoveAll();

  std::vector<wchar_t> committed;
};
