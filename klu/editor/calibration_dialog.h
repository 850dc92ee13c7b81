// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor calibration picture: the grey and colour chart of the program's image pack, shown
// at the dialog's size and, with colour management on, in the monitor's colours, so that the user
// can judge the screen's settings.
#pragma once

#include "klu/controls/pictures/static_picture.h"
#include "platform/ui/afx/afxdlg.h"

class CMonitorCalibrationDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3231;
  static constexpr int kPicture = 21549;
  static constexpr int kText = 21550;

  explicit CMonitorCalibrationDlg(CWnd* parent);

  BOOL OnInitDialog() override;
  // The picture shown; 0 when the pack or its picture is missing.
  HIMAGE ShownImage() const { return picture_.GetImage(); }

 private:
  CImage picture_;
};
