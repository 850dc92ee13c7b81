// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's dialogs on the selection: refining it (grown or shrunk, its edge smoothed and
// feathered, with a live preview), filling it with a colour at an opacity and in a blend mode,
// or stroking a band of a width inside, centred on or outside its edge. The dialogs keep their
// settings and hand the work to the editor's open edit.
#pragma once

#include "kba/tie_fill_config.h"
#include "kba/tie_references.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "platform/ui/afx/afxdlg.h"

// The editor's document inside the edit it began for the dialog.
class SelectionEdit {
 public:
  virtual ~SelectionEdit() = default;
  virtual HRESULT QueryCopy(TIERef<ITIEAlpha>& copy, POINT& origin) = 0;
  // The copy changed: grown by `grow` (shrunk when negative), its edge smoothed over the bands
  // and feathered.
  virtual HRESULT Modify(ITIEAlpha* copy, POINT origin, int grow, int inner, int outer, int smooth, int feather) = 0;
  virtual HRESULT Replace(ITIEAlpha* copy, POINT origin) = 0;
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

class CRefineSelectionDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3304;
  static constexpr int kGrowId = 22265, kSmoothId = 22264, kFeatherId = 22266, kApplyId = 22267, kPreviewId = 22263;

  // Takes the copy of the selection every change starts from.
  CRefineSelectionDlg(CWnd* parent, SelectionEdit* edit);
  BOOL OnInitDialog() override;
  void OnOK() override;

  // Puts the three values into effect on the copy (nothing while Apply is disabled).
  void Apply();
  CExtSliderCtrl& Slider(int id);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Keeps the window's corner for the next time as it goes.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void PlaceWindow();
  void TogglePreview();

  SelectionEdit* m_edit;
  CExtSliderCtrl m_grow, m_smooth, m_feather;
  int m_nGrow = 0, m_nSmooth = 0, m_nFeather = 0;
  CKBitmapButton m_preview;
  BOOL m_bAutoPreview;
  TIERef<ITIEAlpha> m_copy;
  POINT m_origin{};
};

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
