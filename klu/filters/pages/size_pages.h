// SPDX-License-Identifier: GPL-3.0-or-later
// The setting pages of the two resize elements. The Size page fits the image into a box (and
// can fill it out to the box), crops it to a box or scales it by a percentage; the Size2 page
// resizes in pixels or percent with the print size and the resolution kept in step. Both show
// the size the element makes of the current image with the element's own size rule.
#pragma once

#include "klu/filters/pages/simple_page.h"

class CSizeFilterPage : public CSimpleFilterPage {
 public:
  static constexpr UINT kTemplate = 3058;
  static constexpr int kBoxRadio = 20431, kCropRadio = 20429, kPercentRadio = 20430, kPercent = 20425,
                       kBoxWidth = 20427, kBoxHeight = 20423, kCropWidth = 20421, kCropHeight = 20422,
                       kBackground = 20410, kResizeRule = 20418, kCropRule = 20415, kQuality = 20417,
                       kCropPosition = 20414, kUseWidth = 20413, kUseHeight = 20412, kDropData = 20411,
                       kResult = 20432;

  CSizeFilterPage();

  BOOL OnInitDialog() override;
  void OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  // The size the element makes of the current image as the page shows it; (0, 0) while busy.
  SIZE ShownResult();

 protected:
  void AdaptAfterLoad(CFilterQueue*, int, int, int) override;
  void OnOwnCommand(UINT id, int code) override;

 private:
  void ShowResult();

  int imageWidth_ = 0, imageHeight_ = 0;
  // Set while the page makes its controls: their notifications are not the user's.
  BOOL busy_ = FALSE;
};

CFilterPage2* CreateSizeFilterPage();
