// SPDX-License-Identifier: GPL-3.0-or-later
// The setting page of the Levels element: input black and white points, gamma and output
// black and white points for the composite channel and for red, green and blue, over the
// histogram of the current file. Black and white points can be picked in the preview; the
// automatic correction finds the input points in the histogram with two clip percentages and
// takes the output points from a shadow and a highlight colour, and turning it off again brings
// back the manual levels it replaced.
#pragma once

#include "kba/kim.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/controls/histogram_ctrl.h"
#include "klu/controls/multi_slider.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/filters/filter_page.h"

class CLevelsFilterPage : public CFilterPage2 {
 public:
  static constexpr UINT kTemplate = 3143;
  static constexpr int kMethodCommonId = 21101, kAutoId = 21102, kMethodChannelId = 21103, kBlackPickId = 21104,
                       kChannelListId = 21105, kClipHighlightsId = 21106, kClipShadowsId = 21107, kGradientId = 21108,
                       kHighlightsId = 21109, kShadowsId = 21110, kGammaId = 21111, kHistogramId = 21112,
                       kInputWhiteId = 21113, kInputBlackId = 21114, kInputSliderId = 21115, kOutputWhiteId = 21116,
                       kOutputBlackId = 21117, kOutputSliderId = 21118, kWhitePickId = 21119, kDividerId = 22646;
  // The order of the level values: red, green, blue, then the composite channel.
  static constexpr int kChannels = 4, kComposite = 3;

  // The levels of one channel.
  struct ChannelLevels {
    int inputBlack, inputWhite, outputBlack, outputWhite;
    float gamma;
    bool operator==(const ChannelLevels&) const = default;
  };
  // The level values of the four channels and the shown channel's values.
  struct LevelValues {
    ChannelLevels channel[kChannels];
    ChannelLevels shown;
    bool operator==(const LevelValues&) const = default;
  };

  CLevelsFilterPage();

  // Levels of the whole image, from the image into *target (which may be the image): input
  // black and white points with a gamma between, mapped onto the output black and white
  // points, on the channels of the mask (1 red, 2 green, 4 blue, 15 all).
  static void ApplyLevels(HIMAGE image, HIMAGE* target, int inputBlack, double gamma, int inputWhite,
                          int outputBlack, int outputWhite, int channelMask);
  // A picked black (or white) point with the channel's other point: keeps the two apart by
  // at least 16 levels around the picked one, and the black point below 240 (the white point
  // at least 16).
  static void FixBlackPoint(int* black, int* white);
  static void FixWhitePoint(int* black, int* white);

  BOOL OnInitDialog() override;
  void SaveToElement(CFilterQueue* queue, int position) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  void UpdateControls() override;
  void OnSourceImage(HIMAGE source, HIMAGE mask, HIMAGE mask2, const wchar_t* path) override;
  void OnPickedColor(COLORREF colour) override;

  const LevelValues& GetLevels() const { return levels; }
  int GetShownChannel() const { return shownChannel; }
  CHistogramCtrl& Histogram() { return histogram; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateControls();
  void OnChannelChanged();
  void OnSliderChanged();
  void OnValueTyped(int id);
  void OnPickToggled(int id);
  void OnAutoSettingChanged(BOOL backupFirst);
  void OnMethodChosen(int method);
  void OnColourPickStarted(int id);
  void OnColourPickEnded();
  void OnColourChosen(int id);
  void EndColourButtonPick();
  void AutoLevelsCommon();
  void AutoLevelsPerChannel();
  void ResetLevels();
  void BackupManualLevels() { backup = levels; }
  void RestoreManualLevels() { levels = backup; }
  ChannelLevels& Shown() { return levels.channel[ShownIndex()]; }
  int ShownIndex() const;
  static bool IsColourButton(int id) { return id == kHighlightsId || id == kShadowsId; }

  LevelValues levels{};
  LevelValues backup{};
  float clipShadows = 0.5f, clipHighlights = 0.5f;
  COLORREF highlightColour = RGB(255, 255, 255), shadowColour = RGB(0, 0, 0);
  CExtDivStaticCtrl divider;
  CExtColorButton highlightButton, shadowButton;
  CKBitmapButton blackPickButton, whitePickButton;
  CExtSpinEdit inputBlackEdit, gammaEdit, inputWhiteEdit, outputBlackEdit, outputWhiteEdit, clipShadowsEdit,
      clipHighlightsEdit;
  CMultiSlider inputSlider, outputSlider;
  CColorGradCtrl gradient;
  CHistogramCtrl histogram;
  int shownChannel = -1;
  int blackPicking = 0, whitePicking = 0;
  int autoCorrection = 0, autoMethod = -1;
  int pickingButton = 0;
};

CFilterPage2* CreateLevelsFilterPage();
