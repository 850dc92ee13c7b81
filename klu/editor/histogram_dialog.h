// SPDX-License-Identifier: GPL-3.0-or-later
// The advanced histogram: the image's (or its selected part's) histogram per channel with its
// statistics, and the level, count and share under the mouse or of the range dragged.
#pragma once

#include "kba/kim.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/histogram_ctrl.h"
#include "platform/ui/afx/afxdlg.h"

class CHistogramDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3195;
  static constexpr int kChannelCombo = 21388;
  static constexpr int kGradientBar = 21389;
  static constexpr int kLevelCount = 21390;
  static constexpr int kCumulativeCheck = 21391;
  static constexpr int kLevel = 21392;
  static constexpr int kLevelsPresent = 21393;
  static constexpr int kMean = 21394;
  static constexpr int kMedian = 21395;
  static constexpr int kLevelPercent = 21396;
  static constexpr int kHistogram = 21397;
  static constexpr int kPixelCount = 21398;
  static constexpr int kStdDev = 21399;

  // The image is used as it is at 24, 48 or 16 bits and as 8-bit grey, otherwise as a true-colour
  // copy the dialog frees; the mask only at 8 bits. The caller keeps both.
  CHistogramDlg(CWnd* parent, HIMAGE image, HIMAGE mask);
  ~CHistogramDlg() override;

  BOOL OnInitDialog() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ApplyChannel(bool channelChanged);
  void WriteStatistics();
  void WriteLevelUnder(POINT point);
  int Selector() const;

  HIMAGE image_;
  HIMAGE ownCopy_ = 0;
  HIMAGE mask_;
  CHistogramCtrl histogram_;
  CColorGradCtrl gradient_;
};
