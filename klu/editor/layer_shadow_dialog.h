// SPDX-License-Identifier: GPL-3.0-or-later
// The drop shadow of the floating layer a paste tool is placing: switched on and off, its
// colour, opacity, blend mode, direction, distance and size. Every change reaches the layer at
// once, inside an update bracket of the document, once the burst of changes has passed; Cancel
// writes back the shadow the layer had when the dialog opened.
#pragma once

#include "kba/tie_layer_info.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/values/angle_ctrl.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/editor/image_document.h"
#include "platform/ui/afx/afxdlg.h"

class CEditor_LayerEffects_Shadow : public CDialog {
 public:
  static constexpr UINT kTemplate = 3078;
  enum : int {
    kEnabled = 20290,
    kColour = 20221,
    kOpacity = 22527,
    kRelative = 20292,
    kBlendMode = 20297,
    kAngle = 20156,
    kDistance = 22526,
    kSize = 22525,
  };
  static constexpr UINT_PTR kWriteTimer = 1000;

  // The edit must hold the document's temporary layer for the writes to be taken.
  CEditor_LayerEffects_Shadow(CWnd* parent, CKluImageDocument* document, CKluImageDocument::EditTransaction* edit);

  BOOL OnInitDialog() override;
  void OnCancel() override;

  // The shadow the controls show.
  STIELayer_EffectsInfo FromControls();
  CExtSliderCtrl& Slider(int id) { return id == kOpacity ? opacity_ : id == kDistance ? distance_ : size_; }
  CExtAngleCtrl& Angle() { return angle_; }
  CButtonColor& ColourButton() { return colour_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FillControls(const STIELayer_EffectsInfo& info);
  void FillBlendModes(int mode);
  // The record into the layer inside an update bracket; a refused write changes nothing.
  HRESULT Write(const STIELayer_EffectsInfo& info);

  CKluImageDocument* document_;
  CKluImageDocument::EditTransaction* edit_;
  STIELayer_EffectsInfo opening_{};
  int suspended_ = 0;
  CButtonColor colour_;
  CExtSliderCtrl opacity_, distance_, size_;
  CExtAngleCtrl angle_;
};
