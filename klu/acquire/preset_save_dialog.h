// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that asks the name of a new preset, in an editable combo box that remembers the
// names entered before (history "PresetSaveName"). Any name is taken, an empty one too.
#pragma once

#include "klu/controls/values/history_combo_box.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

class CPresetSaveDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3257;
  static constexpr int kNameId = 21773;

  CPresetSaveDialog(CWnd* parent, const wchar_t* proposedName);

  // The proposed name or else the latest name of the history, all selected, with the focus.
  BOOL OnInitDialog() override;
  // Keeps the name and adds it to the history.
  void OnOK() override;

  // The proposal before the dialog runs; the name entered after OK.
  CString strName;

 private:
  CHistoryComboBox names;
};
