// SPDX-License-Identifier: GPL-3.0-or-later
// The setting page of the border element: up to three bands around the image, each side with
// its own width and each band with its own colour, in pixels or in percent of the image. The
// page keeps the widths of a side consistent while the user types, converts them when the user
// switches between the two ways of describing the bands or between units, and lets each of
// its three colour buttons pick from the preview.
#pragma once

#include "klu/filters/pages/picking_buttons_page.h"

class CBorderFilterPage : public CPickingButtonsPage {
 public:
  static constexpr UINT kTemplate = 3052;
  // The spin edits of the bands by side: left, top, right, bottom.
  static constexpr int kCanvas[4] = {20372, 20381, 20378, 20369};
  static constexpr int kInner[4] = {20373, 20382, 20379, 20370};
  static constexpr int kOuter[4] = {20374, 20383, 20380, 20371};
  static constexpr int kCanvasColour = 20358, kInnerColour = 20359, kOuterColour = 20360, kClearCanvas = 20385,
                       kClearInner = 20386, kClearOuter = 20387, kSymmetric = 20389, kMode = 20344, kUnits = 20346,
                       kHow = 20345;
  static constexpr int kLabels[3] = {20347, 20348, 20349};
  // The band labels of mode 0 (the rings inside the border) and of mode 1 (separate bands).
  static constexpr UINT kLabelTexts[2][3] = {{30213, 30214, 30215}, {30216, 30217, 30218}};

  CBorderFilterPage();

  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  void UpdateControls() override;
  void OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) override;

 protected:
  void AdaptAfterLoad(CFilterQueue*, int, int, int) override;
  void OnOwnCommand(UINT id, int code) override;

 private:
  void SetFormats();
  void SetLabels();
  void AlignSymmetric();
  void OnWidthChanged(UINT id);
  // Each side's bands made to fit after a change of a canvas width (else of a ring's).
  void FitBands(bool canvasChanged);
  void OnClear(int band);
  void OnBandsModeChanged();
  void OnUnitsChanged();

  int imageWidth_ = 0, imageHeight_ = 0;
};

CFilterPage2* CreateBorderFilterPage();
