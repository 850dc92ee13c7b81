// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog of the information panel: the list of the field table's rows with
// their display modes, named presets of the modes, expand and collapse for the groups. It
// works on the process-wide table: OK writes the list into it and stores it as the last used
// record; Cancel leaves it as the list found it (applied presets stay applied).
#pragma once

#include "kba/folder_items.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/browser/info/info_panel_list.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/shell/presets/preset_store.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxcombo.h"

class CInformationPanelSettings : public CExtDialog, public CPresetManager {
 public:
  static constexpr UINT kTemplate = 3215;
  static constexpr int kPresetComboId = 20788, kDefaultsId = 20789, kDeleteId = 20790, kSaveId = 20791;
  static constexpr int kCollapseId = 21503, kExpandId = 21504, kListId = 21505;
  static constexpr int kHintId = 20787, kRuleId = 20792;
  static constexpr int kDeleteIcon = 36, kSaveIcon = 17, kDefaultsIcon = 34;
  static constexpr wchar_t kKey[] = L"Dialogs\\FileInformationPanelSettings";
  // The record the information panel loads when it is made.
  static constexpr wchar_t kLastUsedKey[] = L"Dialogs\\FileInformationPanelSettings\\LastUsed";

  // `item` gives the captions of the list's rows; it may be null.
  CInformationPanelSettings(IKdaItem* item, CWnd* parent);

  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;

  BOOL OnInitDialog() override;
  CInformationPanelListCtrl& List() { return list; }

 protected:
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void AnchorControls();

  kp::ComPtr<IKdaItem> item;
  CKBitmapButton deleteButton, saveButton, defaultsButton;
  CComboBox presetCombo;
  CInformationPanelListCtrl list;
};
