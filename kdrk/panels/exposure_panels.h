// SPDX-License-Identifier: GPL-3.0-or-later
// The first two adjustment panels. Exposure: compensation, lights, shadows, contrast, clarity
// and the underexposure method. White balance: the mode list (as shot, six fixed temperatures,
// user values, a picked white point), temperature and tint, and the button of the preview's
// white-point picker. The white-balance panel follows the record's values after each develop
// only where the user has not changed a control since the panel last set it.
#pragma once

#include "kdrk/panels/base_panel_group.h"

namespace kdrk {

class CExposurePanelGroup : public CBasePanelGroup {
 public:
  CExposurePanelGroup();
  void CreateControls(CParamLib* settings) override;
};

// The white-balance modes of `wb` that the panel names.
enum : int { kWbAsShot = 0, kWbUser = 8, kWbPicked = 9 };

// The temperature of a fixed mode (2 to 7), 0 for any other mode.
int FixedModeTemperature(int mode);

class CWhiteBalancePanelGroup : public CBasePanelGroup {
 public:
  CWhiteBalancePanelGroup();
  void CreateControls(CParamLib* settings) override;
  void LoadFromSettings(CParamLib* settings, int flags) override;
  void OnSettingChanged(CParamLib* settings, UINT id) override;
  void OnToolState(CParamLib* settings, UINT code, int value) override;
  void OnGroupReset() override;
  void UpdateEnabling() override;

  BOOL PickerOn() const { return picker_; }

 protected:
  BOOL OnControl(UINT id, UINT code) override;

 private:
  void OnModeChosen();
  void OnSliderMoved(UINT id);
  void OnPickerClicked();
  void ShowPicker(BOOL on);
  // Temperature and tint into both sliders and the record (without notification).
  void PutTemperatureAndTint(float temperature, float tint);
  void RememberShown();
  // The control follows the record unless the user changed it since the panel last set it.
  void Follow(UINT id, float record_value, float last_shown);

  float as_shot_temperature_ = 5500, as_shot_tint_ = 0;
  BOOL picker_ = FALSE;
  int last_mode_ = 0;
  float last_temperature_ = 0, last_tint_ = 0;
};

}  // namespace kdrk
