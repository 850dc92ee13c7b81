// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard page of the customize sheet: the browser's or the editor's commands grouped
// by menu, the keys of the selected command, and a field in which a new key is pressed. Keys
// are added to and removed from the command table at once; Cancel puts back the keys the
// page started with.
#pragma once

#include <cstdint>
#include <vector>

#include "klu/dialogs/customize/customize_lists.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxhotkey.h"

class CCustomizeKeyboardPg : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3066;
  static constexpr UINT kCommandSetCombo = 39411;
  static constexpr UINT kCommandList = 20493;
  static constexpr UINT kCollapseAll = 20494;
  static constexpr UINT kExpandAll = 20495;
  static constexpr UINT kHotKeyField = 20496;
  static constexpr UINT kAssign = 20497;
  static constexpr UINT kInformation = 20499;
  static constexpr UINT kKeyList = 20500;
  static constexpr UINT kRemove = 20502;
  static constexpr UINT kKeysLabel = 20498;
  static constexpr UINT kNewKeyLabel = 20501;

  CCustomizeKeyboardPg();

  BOOL OnInitDialog() override;
  void OnCancel() override;
  void LoadSettings(CString key, BOOL reset, BOOL restore) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

  CKeyboardListCtrl& CommandList() { return m_commandList; }
  CHotKeyListCtrl& KeyList() { return m_keyList; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void AnchorControls();
  void FillCommandList();
  void FillKeyList();
  void UpdateControls();
  // The selected command row's command; 0 for none or a submenu.
  int SelectedCommand() const;
  // The key in the field as the command table's key and modifier flags.
  void FieldKey(uint64_t* key, uint32_t* modifiers) const;
  void Assign();
  void Remove();

  CComboBox m_commandSet;
  CKeyboardListCtrl m_commandList;
  CHotKeyListCtrl m_keyList;
  CHotKeyCtrl m_hotKey;
  std::vector<BYTE> m_snapshot;
  bool m_bSnapshot = false;
};
