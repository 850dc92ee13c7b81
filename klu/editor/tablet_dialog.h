// SPDX-License-Identifier: GPL-3.0-or-later
// The brushes' tablet dialog: which brush properties follow the pen's pressure (diameter,
// opacity, flow, blur and spacing step). The brush keeps the five choices.
#pragma once

#include "platform/ui/afx/afxdlg.h"

class CDlgEditorBrushesTablet : public CDialog {
 public:
  static constexpr UINT kTemplate = 3076;
  static constexpr int kOptionCount = 5;
  // The check boxes in the order of the brush's pressure flags.
  static constexpr int kBoxes[kOptionCount] = {20648, 20650, 20649, 20647, 20651};

  // The five flags are written back on OK; `available` (null: all) enables each box.
  CDlgEditorBrushesTablet(CWnd* parent, int* settings, const int* available);

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  int* settings_;
  const int* available_;
};
