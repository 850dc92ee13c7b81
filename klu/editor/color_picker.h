// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker that every colour button of the suite opens: a hue/lightness/saturation
// picker, red, green and blue fields, hue, saturation and lightness fields, a "#RRGGBB" field,
// the default colours and the user's own colours, all kept in step; a preview shows the
// starting colour beside the current one.
#pragma once

#include "klu/controls/values/spin_edit.h"
#include "klu/editor/color_picker_parts.h"
#include "platform/ui/afx/afxdlg.h"

class CColorPicker : public CDialog {
 public:
  static constexpr UINT kTemplate = 3048;
  enum : int {
    kRed = 20323,
    kGreen = 20312,
    kBlue = 20308,
    kHue = 20314,
    kSaturation = 20325,
    kLightness = 20318,
    kHex = 20315,
    kAddUserColour = 20326,
    kPickerPlace = 20322,
    kPreviewPlace = 20311,
    kDefaultsPlace = 20321,
    kUserColoursPlace = 20328,
  };

  CColorPicker(CWnd* parent, COLORREF colour);

  BOOL OnInitDialog() override;
  void OnOK() override;
  COLORREF Colour() const { return colour_; }
  const HlsColour& Hls() const { return hls_; }
  CPicker& Picker() { return picker_; }
  CUserColorBar& UserColours() { return userColours_; }
  CDefaultColorBar& DefaultColours() { return defaultColours_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CExtSpinEdit& Spin(int index) { return spins_[index]; }
  void MakeSpins();
  void OnRgbTyped();
  void OnHlsTyped();
  void OnHexTyped();
  // The colour and its HLS taken; the picker follows (rebuilt without notifying) when asked,
  // the preview repaints and the fields are written, the hexadecimal one when asked.
  void Take(COLORREF colour, const HlsColour& hls, bool rebuildPicker, bool writeHex);
  void WriteFields();

  COLORREF start_;
  COLORREF colour_;
  HlsColour hls_;
  int writing_ = 0;
  CPicker picker_;
  CPickColorPreview preview_;
  CDefaultColorBar defaultColours_;
  CUserColorBar userColours_;
  CExtSpinEdit spins_[6];
};

// Opens the picker on the colour; TRUE with the chosen colour stored on OK, FALSE with the
// colour untouched on Cancel (and without a colour to start from).
BOOL PickColor(HWND parent, COLORREF* colour);
