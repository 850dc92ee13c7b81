// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/batch_filter_page.h"

#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/preferences/page_controls.h"
#include "klu/shell/shell_helpers.h"

using C = CKluCoordinator;

// Runs eight check boxes from one table that ties each control id to its getter, setter and
// default. Entry i of committed belongs to row i here and holds the state last loaded or stored;
// comparing it with the boxes decides both the modified mark and which setters OnOK calls.
const std::array<CSetupFilterPage::Switch, 8> CSetupFilterPage::kSwitches{{
    {22355, &C::GetResetCounterChange, &C::SetResetCounterChange, TRUE},
    {22354, &C::GetResetCounter, &C::SetResetCounter, FALSE},
    {22352, &C::GetEditorSave24, &C::SetEditorSave24, FALSE},
    {22350, &C::GetApplyOnAllPages, &C::SetApplyOnAllPages, TRUE},
    {22353, &C::GetSaveLastUsedPreset, &C::SetSaveLastUsedPreset, TRUE},
    {22356, &C::GetFilterShowFullPath, &C::SetFilterShowFullPath, FALSE},
    {22349, &C::GetAllowNameCollision, &C::SetAllowNameCollision, FALSE},
    {22351, &C::GetAllowMassRenameAll, &C::SetAllowMassRenameAll, FALSE},
}};

BOOL CSetupFilterPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  const CKluCoordinator* options = GetCoordinator();
  for (size_t i = 0; i < kSwitches.size(); ++i) {
    // Reduces any non-zero value to TRUE, so a stored 2 does not differ from a ticked box. Without
    // a coordinator every switch starts off.
    committed[i] = options && (options->*kSwitches[i].get)() ? TRUE : FALSE;
    SetPageChecked(this, kSwitches[i].id, committed[i]);
  }
  // Set last, so clicks reported earlier are not compared with a half-filled committed array.
  ready = true;
  return TRUE;
}

void CSetupFilterPage::UpdateModified() {
  BOOL modified = FALSE;
  // Recomputed over all switches, so ticking a box and unticking it again clears the mark.
  for (size_t i = 0; i < kSwitches.size(); ++i) modified |= IsPageChecked(this, kSwitches[i].id) != committed[i];
  SetModified(modified);
}

void CSetupFilterPage::OnOK() {
  CKluCoordinator* options = GetCoordinator();
  if (m_hWnd && options) {
    for (size_t i = 0; i < kSwitches.size(); ++i) {
      const BOOL on = IsPageChecked(this, kSwitches[i].id);
      if (on == committed[i]) continue;
      (options->*kSwitches[i].set)(on);
      // The stored state is the new start: a second OnOK without further clicks calls no setter.
      committed[i] = on;
    }
  }
  SetModified(FALSE);
  CPropertyPage::OnOK();
}

BOOL CSetupFilterPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id == kPreferencesDefaultsCommand) {
    // Changes the boxes only; the record keeps its values until OnOK.
    for (const Switch& s : kSwitches) SetPageChecked(this, s.id, s.byDefault);
    UpdateModified();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && ready) {
    for (const Switch& s : kSwitches) {
      if (s.id != id) continue;
      UpdateModified();
      return TRUE;
    }
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}
