// SPDX-License-Identifier: GPL-3.0-or-later
// The setting page of the picture overlay element: the overlay file, its position with an
// offset in pixels or percent, opacity, rotation, blend mode, an optional scale and an optional
// embossed watermark lit from a chosen direction. The page refers to the file by its path and
// never opens it.
#pragma once

#include "klu/filters/pages/text_page.h"

class COverlayFilterPage : public CPositionPage {
 public:
  static constexpr UINT kTemplate = 3054;
  static constexpr int kChooseId = 20363, kPathId = 20388, kPositionId = 20362, kLightId = 20361, kScaleId = 20377,
                       kWatermarkId = 20367, kResizeId = 20364, kBlendId = 3055;
  static constexpr int kPathLength = 260;

  COverlayFilterPage();

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOwnCommand(UINT id, int code) override;

 private:
  void OnChooseFile();
};

CFilterPage2* CreateOverlayFilterPage();
