// SPDX-License-Identifier: GPL-3.0-or-later
// The image-pair wizard's first four pages: a start page with a picture, the two photos ticked
// in a folder, matching points marked on both, and the second photo aligned over the first in a
// live overlay, where it is moved, turned, faded in and toned sepia before the full-size pair is
// made. Every page but the first works on the sheet's pair record.
#pragma once

#include "klu/controls/ext_image_static.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/wizards/anaglyph/tool_buttons.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/image_pair/pair_data.h"
#include "klu/wizards/image_pair/pair_preview.h"
#include "klu/wizards/image_pair/pair_set_points.h"
#include "klu/wizards/image_selection/image_select_page.h"

// "Tick exactly two photos."
constexpr UINT kPairWrongSelectionText = 30864;
// "Mark at least two matching points."
constexpr UINT kPairTooFewPointsText = 30051;

class CRQDStart : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3225;
  static constexpr UINT kPictureId = 21530;

  CRQDStart() : CExtPropertyPage(kTemplate) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  CExtWizard* sheet = nullptr;
  CExtImageStatic picture;
};

class CRQDImageSelect : public CExtImageSelectPage {
 public:
  CRQDImageSelect();
  // The first two ticked photos, in list order, into the record; -1 (message 30864) keeps the
  // page unless exactly two are ticked.
  LRESULT OnWizardNext() override;

  PairData* data = nullptr;
};

class CRQDWizardSetPoints : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3224;
  static constexpr UINT kFirstPlace = 21533, kSecondPlace = 21534;
  static constexpr UINT kZoomInId = 21537, kZoomOutId = 21538, kFitId = 21536;
  static constexpr UINT kDeleteId = 21532, kClearId = 21531, kSwapId = 21535;

  CRQDWizardSetPoints() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(30859, 30860); }
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // The pairs into the record; -1 (message 30051) keeps the page with fewer than two.
  LRESULT OnWizardNext() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CExtWizard* sheet = nullptr;
  PairData* data = nullptr;
  CRQDSetPoints setPoints;
  CKBitmapButton zoomButtons[3];

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowSlots();
};

class CRQDCreatePair : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3221;
  static constexpr UINT kPreviewPlace = 20458, kOpacitySliderId = 21508, kStrengthSliderId = 20461;
  static constexpr UINT kStrengthLabelId = 20464, kCropId = 20456, kSepiaFirstId = 20462, kSepiaSecondId = 20463;
  static constexpr UINT kZoomInId = 20471, kZoomOutId = 20472, kFitId = 20457;
  static constexpr UINT kTurnLeftId = 20459, kTurnRightId = 20460;
  static constexpr UINT kLeftId = 20466, kRightId = 20468, kUpId = 20469, kDownId = 20465;
  static constexpr UINT kRecomputeId = 20467, kSwapId = 20470, kSwitchId = 21507, kFadeId = 21506;
  static constexpr UINT_PTR kFadeTimer = 1;
  static constexpr UINT kFadeInterval = 100;

  CRQDCreatePair() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(30853, 30854); }
  BOOL OnInitDialog() override;
  // The alignment computed again from the stored points and shown fitted.
  BOOL OnSetActive() override;
  // Builds the full-size pair with progress, then goes on whatever it gave.
  LRESULT OnWizardNext() override;
  // The arrow keys move the second photo, whichever control has the focus.
  BOOL PreTranslateMessage(MSG* msg) override;

  // Opacity 100 from 50 or less, else 0.
  void SwitchOpacity();
  // Opacity from 0 up by 10 at each tick of the fade timer.
  void StartFade();

  CExtWizard* sheet = nullptr;
  PairData* data = nullptr;
  CCreatePair preview;
  CExtSliderCtrl opacitySlider, strengthSlider;
  CKBitmapButton zoomButtons[3];
  int crop = 0, sepiaFirst = 0, sepiaSecond = 0;
  int opacityValue = 50;
  int strengthValue = 20;
  int fading = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void StopFade();
  void ShowOpacity(int value);
  // Moves or turns the second photo by the steps and shows it, recompute enabled.
  void Nudge(float dx, float dy, float turn);
  void ReadSepia();
  void UpdateSepiaControls();
  void OnFadeTick();

  bool settingSlider = false;
};
