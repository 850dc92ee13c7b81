// SPDX-License-Identifier: GPL-3.0-or-later
// The small modal dialog that asks which groups of develop settings take part before settings
// are copied or saved as a preset: a check list of the fourteen develop groups (the output and
// output-size groups are never offered), OK and Cancel. The ticks are kept under the caller's
// registry key as "GCS<row>" and "GCSCnt", shared by every caller of the key.
#pragma once

#include "platform/ui/afx/afxchecklist.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"

namespace kdrk {

// The check list of the dialog: Ctrl+A selects every row, and the space bar ticks or clears
// every selected row together, following the row that has the caret.
class CSuperCheckListBox : public CCheckListBox {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SelectAll();
  void ToggleSelected();
};

class CDlgGroupsSettings : public CDialog {
 public:
  static constexpr int kListId = 1600;
  static constexpr UINT kTitleText = 31247;

  explicit CDlgGroupsSettings(const wchar_t* registry_key) : registry_key_(registry_key ? registry_key : L"") {}

  // The OR of the ticked rows' group bits after OK; 0 before.
  int Mask() const { return mask_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void FillRows();

  CString registry_key_;
  CSuperCheckListBox list_;
  CButton ok_, cancel_;
  CStatic frame_;
  int mask_ = 0;
};

// Runs the dialog over the parent; the chosen mask, 0 when the user cancels, ticks nothing or
// the dialog cannot be made.
int RunGroupsDialog(CWnd* parent, const wchar_t* registry_key);

}  // namespace kdrk
