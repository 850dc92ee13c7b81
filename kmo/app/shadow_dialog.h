// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog of the drop shadow that the disc menu's pictures cast: colour, opacity, direction,
// blur and distance, edited in the project's settings in place. A quarter of a second after the
// last change the owner's window receives the owner's message, so that its preview follows;
// Cancel puts the five settings back.
#pragma once

#include "klu/controls/color_buttons.h"
#include "klu/controls/values/angle_ctrl.h"
#include "klu/controls/values/slider_ctrl.h"
#include "kmo/app/change_notify.h"
#include "kmo/engine/text_params.h"
#include "platform/ui/afx/afxdlg.h"

class CKmoShadowDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3387;
  enum : UINT { kColour = 20221, kAngle = 20156, kOpacity = 22523, kBlur = 22525, kOffset = 22526 };

  CKmoShadowDlg(CWnd* parent, SKmoShadowParams* shadow);

  void SetNotifyTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  BOOL OnInitDialog() override;
  void OnCancel() override;

  CButtonColor& ColourButton() { return colour; }
  CExtAngleCtrl& AngleDial() { return angle; }
  CExtSliderCtrl& OpacitySlider() { return opacity; }
  CExtSliderCtrl& BlurSlider() { return blur; }
  CExtSliderCtrl& OffsetSlider() { return offset; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Stores a control's value; FALSE for commands of other controls.
  bool OnControlChange(UINT id, UINT code);

  int updating = 0;
  SKmoShadowParams* shadow;
  SKmoShadowParams snapshot;
  CKmoChangeNotify notify;
  CButtonColor colour;
  CExtAngleCtrl angle;
  CExtSliderCtrl opacity, blur, offset;
};
