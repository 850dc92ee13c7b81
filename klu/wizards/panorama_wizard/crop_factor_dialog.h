// SPDX-License-Identifier: GPL-3.0-or-later
// The crop-factor dialog of the panorama wizard: the camera's crop factor chosen from a list of
// sensor sizes or typed as a number, for photos that carry a focal length but no 35-mm value.
#pragma once

#include "klu/wizards/panorama/panorama_data.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/afx/afxdlg.h"

class CCropFactor : public CDialog {
 public:
  static constexpr UINT kTemplate = 3241;
  static constexpr int kTypedId = 21591, kTypedRadio = 21592, kSensorRadio = 21593, kSensorId = 21594;

  explicit CCropFactor(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CComboBox typedCombo;
  CComboBox sensorCombo;
  CPanoramaData* project = nullptr;
  int value = 160;  // times 100
  int choice = -1;  // 0 the sensor list, 1 a typed value

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void EnableCombos();
};

// Shows the dialog on the project's crop factor; on OK the factor is kept and 1 answered.
int RunCropFactorDialog(CCropFactor* dialog, CPanoramaData* project);
