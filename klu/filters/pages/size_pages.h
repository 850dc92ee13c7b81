// SPDX-License-Identifier: GPL-3.0-or-later
// The setting pages of the two resize elements. The Size page fits the image into a box (and
// can fill it out to the box), crops it to a box or scales it by a percentage; the Size2 page
// resizes in pixels or percent with the print size and the resolution kept in step. Both show
// the size the element makes of the current image with the element's own size rule.
#pragma once

#include <memory>

#include "klu/filters/pages/simple_page.h"

class CExtSpinEdit;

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

class CSize2FilterPage : public CSimpleFilterPage {
 public:
  static constexpr UINT kTemplate = 3059;
  static constexpr int kKeepProportions = 20406, kWidth = 20427, kHeight = 20423, kSizeUnit = 20420,
                       kResample = 20408, kSharpen = 20409, kLumaSharpen = 20407, kResolutionUnit = 20419,
                       kResolution = 20426, kDropData = 20411, kQuality = 20417, kPrintWidth = 20428,
                       kPrintHeight = 20424, kPrintUnit = 20416, kResult = 20432;

  // The print and resolution units come from the page's settings key and go back to it.
  CSize2FilterPage();
  ~CSize2FilterPage() override;

  BOOL OnInitDialog() override;
  void OnSourceImage(HIMAGE source, HIMAGE, HIMAGE, const wchar_t*) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;

  // The print size in the print unit (0 centimetres, else inches) and that unit.
  float PrintWidth() const { return printWidth_; }
  float PrintHeight() const { return printHeight_; }
  int PrintUnit() const { return printUnit_; }
  // Whether the pixel size follows the image: one element's dialog over files of its own.
  BOOL Follows() const { return follow_; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void AdaptAfterLoad(CFilterQueue* queue, int position, int defaults, int fit) override;
  void OnOwnCommand(UINT id, int code) override;

 private:
  bool Percent() const { return Int(L"ScrUnit") == 1; }
  bool Keeps() const { return Int(L"KeepProportions") != 0; }
  bool Resamples() const { return Int(L"Resample") != 0; }
  float PixelsPerMillimetre() const;
  float MillimetresPerUnit() const;
  float PrintOf(int pixels) const;
  int PixelsOf(float print) const;
  // The pixel sides the width and height fields stand for.
  int PixelWidth() const;
  int PixelHeight() const;
  void PrintFollowsPixels();
  float ImageResolutionInUnit() const;
  // The result text and the fields that follow the computed size.
  void Refresh();
  // One linked change: the fields pulled, changed, pushed, then refreshed and committed.
  void Linked(void (CSize2FilterPage::*change)());
  void WidthChanged();
  void HeightChanged();
  void PrintWidthChanged();
  void PrintHeightChanged();
  void PrintSideChanged(bool horizontal);
  void ResolutionChanged();
  void SizeUnitChanged();
  void PrintUnitChanged();
  void ResolutionUnitChanged();

  std::unique_ptr<CExtSpinEdit> printWidthEdit_, printHeightEdit_;
  int imageWidth_ = 0, imageHeight_ = 0;
  float imageResolution_ = 0;
  float printWidth_ = 1, printHeight_ = 1;
  int printUnit_ = 0;
  int sizeUnitBefore_ = 0, printUnitBefore_ = 0, resolutionUnitBefore_ = 0;
  BOOL follow_ = FALSE;
  BOOL busy_ = FALSE;
};

CFilterPage2* CreateSizeFilterPage();
CFilterPage2* CreateSize2FilterPage();
