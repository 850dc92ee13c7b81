// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/preset_save_dialog.h"

#include "platform/ui/user.h"

// Seeds the name field from strName or the first history entry, and on OK copies the text back
// into strName before the base class closes the dialog.
CPresetSaveDialog::CPresetSaveDialog(CWnd* parent, const wchar_t* proposedName)
    : CDialog(kTemplate, parent), strName(proposedName ? proposedName : L"") {}

BOOL CPresetSaveDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  names.SubclassDlgItem(kNameId, this);
  names.LoadHistory(L"PresetSaveName");
  if (!strName.IsEmpty()) {
    names.SetCurSel(-1);
    names.SetWindowText(strName.GetString());
  } else if (names.GetCount() > 0) {
    names.SetCurSel(0);
  }
  names.SetEditSel(0, -1);
  names.SetFocus();
  // FALSE leaves the focus on the name field set just above.
  return FALSE;
}

void CPresetSaveDialog::OnOK() {
  names.GetWindowText(strName);
  if (!strName.IsEmpty()) names.AddToHistory(strName.GetString(), FALSE);
  names.SaveHistory();
  CDialog::OnOK();
}
