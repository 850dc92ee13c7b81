// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's fill and stroke of the selection: a colour at an opacity and in a blend mode
// over the selection, or a band of a width inside, centred on or outside its edge. The dialogs
// keep their settings and hand the work to the editor's open edit.
#pragma once

#include "kba/tie_fill_config.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "platform/ui/afx/afxdlg.h"

// The editor's document inside the edit it began for the dialog.
class SelectionEdit {
 public:
  virtual ~SelectionEdit() = default;
  virtual HRESULT Fill(const STIEFillConfig& config) = 0;
  // The band made of the selection shrunk by `inner` and grown by `outer`, filled.
  virtual HRESULT Stroke(int inner, int outer, int feather, const STIEFillConfig& config) = 0;
};

// The engine's fill settings of a dialog: opacity in percent, blend mode, colour; opaque.
STIEFillConfig SelectionFillConfig(float opacityPercent, int blendMode, COLORREF colour);

// A stroke's width split by its position (0 inside, 1 centred, 2 outside).
struct StrokeSplit {
  int inner, outer;
  bool operator==(const StrokeSplit&) const = default;
};
StrokeSplit SplitStrokeWidth(int width, int position);

class CSelectionFillDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3302;
  static constexpr int kColourId = 22259, kBlendModeId = 22258, kOpacityId = 22260;

  CSelectionFillDlg(CWnd* parent, SelectionEdit* edit);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CButtonColor& ColourButton() { return m_colour; }
  CExtSliderCtrl& OpacitySlider() { return m_opacitySlider; }

 private:
  SelectionEdit* m_edit;
  CButtonColor m_colour;
  COLORREF m_color;
  int m_nBlendMode;
  CExtSliderCtrl m_opacitySlider;
  float m_fOpacity;
};

class CSelectionStrokeDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3305;
  static constexpr int kColourId = 22270, kBlendModeId = 22268, kOpacityId = 22272, kWidthId = 22274;
  // The position group from its first button, in group order: inside, centred, outside.
  static constexpr int kPositionIds[3] = {22271, 22275, 22276};

  CSelectionStrokeDlg(CWnd* parent, SelectionEdit* edit);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CButtonColor& ColourButton() { return m_colour; }
  CExtSpinEdit& WidthEdit() { return m_widthEdit; }

 private:
  SelectionEdit* m_edit;
  CButtonColor m_colour;
  int m_nPosition;
  int m_nWidth;
  int m_nBlendMode;
  float m_fOpacity;
  COLORREF m_color;
  CExtSpinEdit m_widthEdit;
  CExtSliderCtrl m_opacitySlider;
};
