// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/info/info_panel_settings.h"

#include "klu/browser/info/info_panel_display_modes.h"
#include "platform/ui/user.h"

// Moves display modes between registry records, the process-wide table and the list's lines.
// Loading and saving touch only the table, so the lines are copied into it before a save and
// refreshed from it once a preset is applied. OnInitDialog builds the list from the table, and
// OnCommand routes the buttons and the preset combo to these steps.
CInformationPanelSettings::CInformationPanelSettings(IKdaItem* item, CWnd* parent)
    : CExtDialog(kTemplate, parent), item(item) {
  strRegistryKey = kKey;
}

void CInformationPanelSettings::LoadSettings(CString key, BOOL useDefaults, BOOL) {
  if (useDefaults) {
    ResetInfoPanelDisplayModes();
  } else {
    LoadInfoPanelDisplayModes(key.GetString());
  }
}

// Writes what the table holds; clicks not yet exchanged into it are not saved.
void CInformationPanelSettings::SaveSettings(CString key, BOOL) { SaveInfoPanelDisplayModes(key.GetString()); }

void CInformationPanelSettings::OnPresetApplied() { list.ExchangeModes(kModesIntoList); }

BOOL CInformationPanelSettings::OnInitDialog() {
  CExtDialog::OnInitDialog();
  list.CreateFromPlaceholder(this, kListId, TRUE);
  presetCombo.SubclassDlgItem(kPresetComboId, this);
  deleteButton.SubclassDlgItem(kDeleteId, this);
  saveButton.SubclassDlgItem(kSaveId, this);
  defaultsButton.SubclassDlgItem(kDefaultsId, this);
  // Attach is given the combo and the delete button, which are therefore subclassed first.
  CPresetManager::Attach(this, &presetCombo, &deleteButton, kKey, TRUE);
  deleteButton.SetStockIcon(kDeleteIcon, TRUE);
  saveButton.SetStockIcon(kSaveIcon, TRUE);
  defaultsButton.SetStockIcon(kDefaultsIcon, TRUE);
  FillInformationPanelList(list, item.Get());
  AnchorControls();
  RestoreWindowPlacement();
  return TRUE;
}

void CInformationPanelSettings::AnchorControls() {
  resizeStack.AddWindow(&list, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  // Both vertical edges follow the bottom and both side edges the left, so these controls keep
  // their size.
  for (const int id : {kPresetComboId, kDefaultsId, kDeleteId, kSaveId, kExpandId, kCollapseId}) {
    resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  for (const int id : {IDOK, IDCANCEL}) resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  for (const int id : {kHintId, kRuleId}) resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
}

// The combo's entries are gone by the time the dialog hears it is destroyed: their key names
// are freed while they still stand.
void CInformationPanelSettings::OnOK() {
  // Must come before SaveLastUsed, since SaveSettings reads the table and not the lines.
  list.ExchangeModes(kModesIntoTable);
  SaveLastUsed();
  FreeItemData();
  EndDialog(IDOK);
}

// There is no exchange here, so clicks still held only by the lines are dropped.
void CInformationPanelSettings::OnCancel() {
  FreeItemData();
  CExtDialog::OnCancel();
}

BOOL CInformationPanelSettings::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == kPresetComboId && code == CBN_SELCHANGE) {
    ApplySelected();
    return TRUE;
  }
  if (code != BN_CLICKED) return CExtDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kDefaultsId:
      SelectDefault();
      return TRUE;
    case kDeleteId:
      DeleteSelected();
      return TRUE;
    case kSaveId:
      // The preset is written from the table, so the lines' modes have to reach it first.
      list.ExchangeModes(kModesIntoTable);
      SaveAs();
      return TRUE;
    case kExpandId:
      list.ExpandAll();
      return TRUE;
    case kCollapseId:
      list.CollapseAll();
      return TRUE;
    default:
      return CExtDialog::OnCommand(wParam, lParam);
  }
}
