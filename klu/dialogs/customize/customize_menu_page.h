// SPDX-License-Identifier: GPL-3.0-or-later
// The menu page of the customize sheet: the browser's or the editor's menu as a tree of
// commands whose check boxes show or hide them in the menus at once; Cancel puts back the
// hidden commands the page started with.
#pragma once

#include <vector>

#include "klu/dialogs/customize/customize_lists.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"
#include "platform/ui/afx/afxcombo.h"

class CCustomizeMenuPg : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3067;
  static constexpr UINT kCommandSetCombo = 39410;
  static constexpr UINT kCommandList = 20504;
  static constexpr UINT kCollapseAll = 20505;
  static constexpr UINT kExpandAll = 20506;

  CCustomizeMenuPg();

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void LoadSettings(CString key, BOOL reset, BOOL restore) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

  CMenuListCtrl& CommandList() { return m_commandList; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void FillList();

  CComboBox m_commandSet;
  CMenuListCtrl m_commandList;
  std::vector<BYTE> m_snapshot;
  bool m_bSnapshot = false;
};
