// SPDX-License-Identifier: GPL-3.0-or-later
// How opaque a floating window is, in per cent (20 to 100): its parent turns translucent live
// while the slider moves; OK keeps the value, and the caller sets its window from the value it
// keeps (the old one after Cancel).
#pragma once

#include "klu/controls/values/slider_ctrl.h"
#include "platform/ui/afx/afxdlg.h"

class CFilterTransparencyDialog : public CDialog {
 public:
  static constexpr UINT kTemplate = 3105;
  static constexpr int kSliderId = 20847;
  static constexpr int kMinimum = 20, kMaximum = 100;

  CFilterTransparencyDialog(CWnd* parent, int percent);

  // The window alpha of a percentage: 100 opaque.
  static BYTE AlphaOf(int percent);
  int GetTransparency() const { return transparency_; }

  BOOL OnInitDialog() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

 private:
  CExtSliderCtrl slider_;
  int transparency_ = 85;
};
