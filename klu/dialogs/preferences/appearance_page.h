// SPDX-License-Identifier: GPL-3.0-or-later
// The appearance page: the colour theme, the tool bars' background theme, the saturation and
// contrast of the tool-bar icons and the gallery buttons, with a live picture of a tool bar in
// the chosen look, and the way into the customize sheet's tool bar page.
#pragma once

#include "klu/controls/bars/preview/ext_tool_bar_preview.h"
#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/dialogs/preferences/setup_page.h"

struct AppearanceValues {
  int colourTheme = 3, backgroundTheme = 0, saturation = 100, contrast = 0;
  bool hideGalleryButtons = true, largeIcons = false;
  bool operator==(const AppearanceValues&) const = default;
};

class CSetupSkinPage : public CSetupValuesPage<AppearanceValues> {
 public:
  static constexpr UINT kTemplate = 3336;
  static constexpr int kColourThemeId = 22456, kBackgroundThemeId = 22455, kBackgroundCaptionId = 22663;
  static constexpr int kSaturationId = 22464, kContrastId = 22457, kPreviewId = 22463, kDividerId = 22635;
  static constexpr int kHideGalleryId = 22459, kLargeIconsId = 22460, kCustomizeId = 22466;

  CSetupSkinPage() : CSetupValuesPage(kTemplate) {}

 protected:
  void PrepareControls() override;
  AppearanceValues FromRecord() override;
  AppearanceValues FromControls() override;
  void Show(const AppearanceValues& values) override;
  AppearanceValues Defaults() override { return {}; }
  void Store(const AppearanceValues& now, const AppearanceValues& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  // Only the system colour theme (0) takes a background theme; the picture follows at once.
  void FollowLook();

  CExtSliderCtrl m_saturation, m_contrast;
  CExtToolBarPreview m_preview;
  CExtDivStaticCtrl m_divider;
};
