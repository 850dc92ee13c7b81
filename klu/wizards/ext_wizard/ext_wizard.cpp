// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/ext_wizard/ext_wizard.h"

#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/static_control.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kPresetLabelText = 39400;
constexpr UINT kPresetSaveText = 39401;
constexpr UINT kPresetDeleteText = 39402;

}  // namespace

CExtWizard::CExtWizard(UINT caption, CWnd* parent, UINT firstPage, const wchar_t* key, UINT options)
    : CPropertySheet(LoadText(caption).c_str(), parent, firstPage), m_strKey(key), m_nOptions(options) {}

BOOL CExtWizard::OnInitDialog() {
  const BOOL result = CPropertySheet::OnInitDialog();
  if (m_nOptions & kExtWizardPresets) CreatePresetControls();
  return result;
}

// The label, combo and two buttons go from the sheet's left edge along the row of OK.
void CExtWizard::CreatePresetControls() {
  CWnd* ok = GetDlgItem(IDOK);
  if (ok == nullptr) return;
  RECT row{};
  ok->GetWindowRect(&row);
  ScreenToClient(&row);
  const int height = row.bottom - row.top;
  CFont* font = ok->GetFont();
  int x = 7;
  auto place = [&](CWnd& control, int width) {
    if (font != nullptr) control.SetFont(font, FALSE);
    x += width + 4;
  };
  m_presetLabel.Create(LoadText(kPresetLabelText).c_str(), WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE,
                       RECT{x, row.top, x + 36, row.bottom}, this, kPresetLabelId);
  place(m_presetLabel, 36);
  m_presetCombo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                       RECT{x, row.top, x + 110, row.top + 200}, this, kPresetComboId);
  place(m_presetCombo, 110);
  m_presetSave.Create(LoadText(kPresetSaveText).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                      RECT{x, row.top, x + 52, row.top + height}, this, kPresetSaveId);
  place(m_presetSave, 52);
  m_presetDelete.Create(LoadText(kPresetDeleteText).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                        RECT{x, row.top, x + 52, row.top + height}, this, kPresetDeleteId);
  place(m_presetDelete, 52);
}

CExtPropertyPage* CExtWizard::GetActiveExtPage() const { return dynamic_cast<CExtPropertyPage*>(GetActivePage()); }

void CExtWizard::AttachPresets() {
  const CExtPropertyPage* page = GetActiveExtPage();
  if (page == nullptr || m_presetCombo.GetSafeHwnd() == nullptr) return;
  FreeItemData();
  CPresetManager::Attach(this, &m_presetCombo, &m_presetDelete, page->GetRegistryKey().GetString(), FALSE);
}

void CExtWizard::LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) {
  if (CExtPropertyPage* page = GetActiveExtPage()) page->LoadSettings(key, useDefaults, isLastUsed);
}

void CExtWizard::SaveSettings(CString key, BOOL /*isLastUsed*/) {
  if (CExtPropertyPage* page = GetActiveExtPage()) page->SaveSettings(key);
}

void CExtWizard::OnPresetApplied() {
  if (CExtPropertyPage* page = GetActiveExtPage()) page->OnPresetApplied();
}

BOOL CExtWizard::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kPresetComboId && code == CBN_SELCHANGE) {
    ApplySelected();
    return TRUE;
  }
  if (id == kPresetSaveId && code == BN_CLICKED) {
    SaveAs();
    return TRUE;
  }
  if (id == kPresetDeleteId && code == BN_CLICKED) {
    DeleteSelected();
    return TRUE;
  }
  return CPropertySheet::OnCommand(wParam, lParam);
}

LRESULT CExtWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
  // The combo's entries carry key names of their own, freed as the sheet ends: once its
  // window is being destroyed the combo no longer answers.
  const bool ending = message == WM_CLOSE || (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL));
  if (ending) FreeItemData();
  return result;
}
