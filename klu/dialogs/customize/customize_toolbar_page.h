// SPDX-License-Identifier: GPL-3.0-or-later
// The tool bar page of the customize sheet: for each of the seven customizable tool bars the
// buttons it shows, in order, whether a button shows its text and whether the bar is shown,
// and whether tool bars use large icons. Every change reaches the open windows at once; the
// layouts are backed up in the registry when the page opens so that Cancel can restore them.
#pragma once

#include <vector>

#include "klu/dialogs/customize/toolbar_icon_list.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"
#include "platform/ui/afx/afxcombo.h"

class CCustomizeToolbarPg : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3068;
  static constexpr UINT kAdd = 20509;
  static constexpr UINT kAvailableList = 20510;
  static constexpr UINT kCurrentList = 20512;
  static constexpr UINT kMoveDown = 20514;
  static constexpr UINT kShowText = 20515;
  static constexpr UINT kLargeIcons = 20516;
  static constexpr UINT kRemove = 20519;
  static constexpr UINT kToolBarCombo = 20520;
  static constexpr UINT kMoveUp = 20521;
  static constexpr UINT kVisible = 20523;
  static constexpr UINT kAvailableLabel = 20511;
  static constexpr UINT kCurrentLabel = 20513;
  static constexpr int kCustomizableBars = 7;
  static constexpr wchar_t kBackupKey[] = L"Dialogs\\CustomizeUI\\Toolbars\\Backup";

  CCustomizeToolbarPg();

  void SetToolbar(int index) { m_nToolBar = index; }
  int GetToolbar() const { return m_nToolBar; }
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void LoadSettings(CString key, BOOL reset, BOOL restore) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

  CToolBarIconListCtrl& AvailableList() { return m_availableList; }
  CToolBarIconListCtrl& CurrentList() { return m_currentList; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void AnchorControls();
  void ShowToolBar(int index);
  void RebuildAvailable();
  void RefillAvailable();
  void UpdateButtons();
  void Apply();
  void AddButton();
  void RemoveButton();
  void MoveButton(int step);
  void SetShowText();
  void SetLargeIcons(BOOL large);
  LRESULT OnListNotify(UINT list, int code, LPARAM lParam);

  CToolBarIconListCtrl m_currentList;
  CToolBarIconListCtrl m_availableList;
  std::vector<SExtToolBarEntry> m_available;
  CComboBox m_toolBars;
  int m_nToolBar = 0;
  BOOL m_bLargeIcons = FALSE;
  BOOL m_bLargeIconsAtStart = FALSE;
  BOOL m_bChanged = FALSE;
};
