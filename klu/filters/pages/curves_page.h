// SPDX-License-Identifier: GPL-3.0-or-later
// The setting page of the Curves element: the composite and the red, green and blue tone
// curves edited over the histograms of the current file, the linear-segments option, the
// selected point's levels typed in, levels picked in the preview, and the automatic contrast
// and colour corrections with their two clip percentages. The curves are stored as blocks of
// points; the shown channel and the colour histograms are view settings kept with the page.
#pragma once

#include "kba/kim.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/curves_editor_ctrl.h"
#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_page.h"

class CCurvesFilterPage : public CFilterPage2 {
 public:
  static constexpr UINT kTemplate = 3118;
  static constexpr int kAutoContrastId = 3119, kAutoColorId = 3120, kChannelListId = 3121, kResetId = 3122,
                       kColorHistogramsId = 3123, kClipHighlightsId = 20946, kClipShadowsId = 20947,
                       kEditorId = 20948, kInputId = 20949, kLinearId = 20950, kOutputId = 20951, kPickId = 20952,
                       kDividerId = 22657;
  // The level the input and output fields show as empty: no point.
  static constexpr int kNoPoint = -666;

  CCurvesFilterPage();

  BOOL OnInitDialog() override;
  void SaveToElement(CFilterQueue* queue, int position) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  void UpdateControls() override;
  void OnSourceImage(HIMAGE source, HIMAGE mask, HIMAGE mask2, const wchar_t* path) override;
  void OnPreviewResult(HIMAGE result, HIMAGE mask, HIMAGE mask2) override;
  void OnPickedColor(COLORREF colour) override;

  CCurvesEditorCtrl& Editor() { return editor; }
  int GetInput() const { return input; }
  int GetOutput() const { return output; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadViewSettings();
  void SaveViewSettings();
  BOOL IsAutoPreviewOn() const;
  void UpdateResultUnlessPreviewed();
  void OnChannelChosen();
  void OnLinearChanged();
  void OnAutomatic(int id);
  void OnPointTyped(BOOL final);
  void OnPickToggled();
  void OnPointPosition(int pointInput, int pointOutput);
  void EnablePointEdits(BOOL enable);

  int channel = 0, showColorHistograms = 0;
  int linear = 0;
  float clipShadows = 0.5f, clipHighlights = 0.5f;
  int input = 0, output = 0;
  int picking = 0;
  CCurvesEditorCtrl editor;
  CExtSpinEdit clipShadowsEdit, clipHighlightsEdit, inputEdit, outputEdit;
  CKBitmapButton pickButton;
  CExtDivStaticCtrl divider;
};

CFilterPage2* CreateCurvesFilterPage();
