// SPDX-License-Identifier: GPL-3.0-or-later
// The merge-options dialog of the panorama wizard: five matching settings of the project. The
// tolerance percent and the angle limit reach the point matcher of the stitching run; the
// switch, the count setting and the second value are kept in the project only.
#pragma once

#include "klu/controls/values/spin_edit.h"
#include "klu/wizards/panorama/panorama_data.h"
#include "platform/ui/afx/afxdlg.h"

class CMergeOptions : public CDialog {
 public:
  static constexpr UINT kTemplate = 3246;
  static constexpr UINT kSwitchId = 21611, kCountId = 21612, kAngleId = 21613, kToleranceId = 21615;
  static constexpr UINT kSecondId = 21616, kDefaultsId = 21619;

  explicit CMergeOptions(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  CExtSpinEdit toleranceEdit, countEdit, angleEdit, secondEdit;
  CPanoramaData* project = nullptr;
  int switchOn = 1;
  int tolerancePercent = 20;
  int countSetting = 1;
  float angleLimit = 3.0f;
  float secondValue = 0.5f;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The two float settings, their labels and spin buttons follow the switch.
  void ApplyEnableRule();
  void SetDefaults();
};

// Shows the dialog on the project's five values; on OK they are written back and 1 answered.
int RunMergeOptionsDialog(CMergeOptions* dialog, CPanoramaData* project);
