// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's two questions about transparency: the colour an image's transparency is
// flattened onto, and how transparent the image is to become. Each keeps its answer for the
// next time.
#pragma once

#include "klu/controls/color_buttons.h"
#include "klu/controls/values/slider_ctrl.h"
#include "platform/ui/afx/afxdlg.h"

class CImageTransparencyRemoveDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3361;
  static constexpr int kColourId = 22744;

  // Reads the stored colour (white when none is stored).
  explicit CImageTransparencyRemoveDlg(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CButtonColor& ColourButton() { return m_colour; }

  int m_nBackgroundColor;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CButtonColor m_colour;
};

class CImageTransparencySetDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3362;
  static constexpr int kSliderId = 22745;

  // Reads the stored percentage (50 when none is stored).
  explicit CImageTransparencySetDlg(CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CExtSliderCtrl& Slider() { return m_slider; }

  int m_nTransparency;

 protected:
  void DoDataExchange(CDataExchange* dx) override;

 private:
  CExtSliderCtrl m_slider;
};
