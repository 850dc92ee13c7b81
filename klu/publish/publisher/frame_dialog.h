// SPDX-License-Identifier: GPL-3.0-or-later
// The frame dialog of the image-with-text layout: the fill colour, the frame colour and the
// frame width of one frame style, each colour switchable off (it then keeps its colour beside
// the bit that says it is off). OK writes the caller's record; Cancel leaves it.
#pragma once

#include "klu/controls/color_buttons.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "platform/ui/afx/afxdlg.h"

class CPublishDTIBKDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3272;
  enum : int {
    kFillColour = 21908,
    kFrameColour = 21909,
    kFrameWidth = 21910,
    kFillSwitch = 21911,
    kFrameSwitch = 21912,
  };

  // `units`: 0 millimetres, 1 inches.
  CPublishDTIBKDlg(CWnd* parent, GridFrameStyle* style, int units);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CButtonColor& FillColourButton() { return fill_; }
  CButtonColor& FrameColourButton() { return frame_; }
  CExtSpinEdit& WidthField() { return width_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void EnableColours();
  BOOL Checked(int id) const;

  GridFrameStyle* style_;
  const int units_;
  CButtonColor fill_, frame_;
  CExtSpinEdit width_;
};
