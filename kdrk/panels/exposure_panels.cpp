// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/exposure_panels.h"

#include "klu/controls/themed/theme_slider.h"
#include "platform/ui/standard_controls.h"

namespace kdrk {
namespace {

// Parameter ids and panel ids of the two panels.
enum : UINT {
  kExpComp = 4,
  kShadows = 5,
  kLights = 6,
  kContrast = 7,
  kClarity = 49,
  kUnderexposure = 89,
  kGroupExposureParam = 52,
  kExposureReset = 70,
  kGroupWbParam = 53,
  kWbReset = 71,
};

constexpr WORD kPickerBitmap = 4031;

// Only the size of `stops` is passed on, so `lower`, when given, must hold the same number of
// stops. Left out, it reaches the panel as a null pointer.
void SetGradient(CBasePanelGroup& panel, UINT id, std::initializer_list<ThemeSliderStop> stops,
                 std::initializer_list<ThemeSliderStop> lower = {}) {
  panel.SetItemGradient(id, stops.begin(), static_cast<int>(stops.size()), lower.size() ? lower.begin() : nullptr);
}

}  // namespace

CExposurePanelGroup::CExposurePanelGroup() : CBasePanelGroup(kGroupExposureParam, kExposureReset) {}

void CExposurePanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 0;
  AddSliderItem(kExpComp, -4, 4, 0.1f, L"%3.1f", 0, 31272);
  SetGradient(*this, kExpComp, {{0, RGB(0, 0, 0)}, {50, RGB(192, 192, 192)}, {100, RGB(255, 255, 255)}});
  AddSliderItem(kLights, -100, 100, 1, L"%4.0f", 0, 31296);
  SetGradient(*this, kLights, {{0, RGB(255, 255, 255)}, {100, RGB(255, 255, 255)}});
  AddSliderItem(kShadows, -100, 100, 1, L"%4.0f", 0, 31302);
  SetGradient(*this, kShadows, {{0, RGB(0, 0, 0)}, {100, RGB(0, 0, 0)}});
  AddSliderItem(kContrast, -100, 100, 1, L"%4.0f", 0, 31261);
  // Both ramps start from the same mid grey, one running to white and the other to black, with two
  // stops each because they share one count.
  SetGradient(*this, kContrast, {{0, RGB(128, 128, 128)}, {100, RGB(255, 255, 255)}},
              {{0, RGB(128, 128, 128)}, {100, RGB(0, 0, 0)}});
  AddSliderItem(kClarity, -100, 100, 1, L"%4.0f", 0, 31258);
  AddListItem(kUnderexposure, 31306, TRUE, Entries({{31311, 0}, {31312, 1}, {31313, 2}}));
  // Compensation moves in tenths and is therefore bound as a float. The other four sliders move in
  // whole units and are bound as integers.
  Bind(kExpComp, BoundKind::kFloatSlider);
  for (const UINT id : {kLights, kShadows, kContrast, kClarity}) Bind(id, BoundKind::kIntSlider);
  Bind(kUnderexposure, BoundKind::kList);
}

// The 0 doubles as the answer "not a fixed mode", which OnModeChosen tests as a condition: mode 4
// gives 2850, while modes 0, 8 and 9 give 0.
int FixedModeTemperature(int mode) {
  switch (mode) {
    case 2: return 5200;
    case 3: return 6500;
    case 4: return 2850;
    case 5: return 4200;
    case 6: return 5500;
    case 7: return 7500;
    default: return 0;
  }
}

CWhiteBalancePanelGroup::CWhiteBalancePanelGroup() : CBasePanelGroup(kGroupWbParam, kWbReset) {}

void CWhiteBalancePanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 0;
  // The second number of each pair is the mode. None of them is 1, so the second row already
  // carries mode 2 and a row's position cannot stand in for its mode.
  AddListItem(kParamWhiteBalance, 31315, TRUE,
              Entries({{31725, 0},
                       {31727, 2},
                       {31726, 3},
                       {31734, 4},
                       {31729, 5},
                       {31728, 6},
                       {31733, 7},
                       {31731, 8},
                       {31732, 9}}));
  AddIconButtonItem(kActionPicker, 31270, kPickerBitmap, RGB(0, 255, 0));
  AddSliderItem(kParamTemperature, 2000, 10000, 50, L"%5.0f", 0, 31316);
  SetGradient(*this, kParamTemperature,
              {{0, RGB(150, 230, 255)}, {48, RGB(255, 255, 255)}, {52, RGB(255, 255, 255)}, {100, RGB(255, 224, 0)}});
  AddSliderItem(kParamTint, -150, 150, 1, L"%4.0f", 0, 31317);
  SetGradient(*this, kParamTint,
              {{0, RGB(150, 250, 150)}, {48, RGB(255, 255, 255)}, {52, RGB(255, 255, 255)}, {100, RGB(250, 100, 250)}});
  // Bound for support and enabling; the writes are the panel's own.
  Bind(kParamTemperature, BoundKind::kFloatSlider);
  Bind(kParamWhiteBalance, BoundKind::kList);
  Bind(kParamTint, BoundKind::kFloatSlider);
}

// The record's temperature and tint go in first and are replaced by the camera's only in as-shot
// mode. With 5500 in the record and 5100 from the camera, mode 0 shows 5100; a camera temperature
// of 0 counts as unknown and leaves 5500.
void CWhiteBalancePanelGroup::LoadFromSettings(CParamLib* settings, int /*flags*/) {
  if (!settings) return;
  SetGroupState(settings->GetValue(kGroupWbParam) != 0);
  ReadSupport(*settings);
  SetItemFloat(kParamTemperature, settings->GetValue(kParamTemperature));
  SetItemFloat(kParamTint, settings->GetValue(kParamTint));
  as_shot_temperature_ = settings->GetValue(kParamCamTemperature);
  as_shot_tint_ = settings->GetValue(kParamCamTint);
  const int mode = static_cast<int>(settings->GetValue(kParamWhiteBalance));
  SetItemValue(kParamWhiteBalance, mode);
  if (mode == kWbAsShot && as_shot_temperature_ != 0) {
    SetItemFloat(kParamTemperature, as_shot_temperature_);
    SetItemFloat(kParamTint, as_shot_tint_);
  }
  // Must come after the last control is set: these values are what Follow compares with, and an
  // earlier reading would make the panel's own change look like the user's.
  RememberShown();
  UpdateEnabling();
}

// With 5500 remembered and 5200 in the record, a slider still at 5500 moves to 5200, while one at
// 6000 stays. The exact comparison of floats works because the remembered value was read back from
// the same control.
void CWhiteBalancePanelGroup::Follow(UINT id, float record_value, float last_shown) {
  float shown = 0;
  if (!GetItemFloat(id, &shown)) return;
  if (shown != record_value && shown == last_shown) SetItemFloat(id, record_value);
}

void CWhiteBalancePanelGroup::OnSettingChanged(CParamLib* settings, UINT id) {
  if (!settings) return;
  const bool all = id == kAllParams;
  if (id == kParamWhiteBalance || all) {
    UpdateEnabling();
    const int mode = static_cast<int>(settings->GetValue(kParamWhiteBalance));
    int shown = 0;
    // The same rule as in Follow, for the list: the mode is replaced only if it differs from the
    // record and is still the one remembered.
    if (GetItemValue(kParamWhiteBalance, &shown) && shown != mode && shown == last_mode_) {
      SetItemValue(kParamWhiteBalance, mode);
    }
  }
  if (id == kParamTemperature || all)
    Follow(kParamTemperature, settings->GetValue(kParamTemperature), last_temperature_);
  if (id == kParamTint || all) Follow(kParamTint, settings->GetValue(kParamTint), last_tint_);
  // Comes last, since Follow needs the old remembered values. It also takes in a value that Follow
  // left alone, which then counts as the remembered one.
  if (all || id == kParamWhiteBalance || id == kParamTemperature || id == kParamTint) RememberShown();
}

void CWhiteBalancePanelGroup::OnToolState(CParamLib* /*settings*/, UINT code, int value) {
  if (code != kActionPicker) return;
  EnableItem(kActionPicker, GroupOn() && Supported(kParamWhiteBalance));
  // Only the button changes here. The state came from outside, so it is not written back as it is
  // in OnPickerClicked.
  ShowPicker(value != 0);
}

// The defaults are loaded into a record of their own, and the result is then written to the
// sliders and the panel's record. If the default mode is as shot and the camera's temperature is
// known, the camera's values take the place of the default ones.
void CWhiteBalancePanelGroup::OnGroupReset() {
  CParamLib defaults;
  defaults.LoadDefaults(kAllGroups);
  const int mode = static_cast<int>(defaults.GetValue(kParamWhiteBalance));
  SetItemValue(kParamWhiteBalance, mode);
  if (mode != kWbAsShot || as_shot_temperature_ == 0) {
    PutTemperatureAndTint(defaults.GetValue(kParamTemperature), defaults.GetValue(kParamTint));
  } else {
    PutTemperatureAndTint(as_shot_temperature_, as_shot_tint_);
  }
  SetIntParam(kParamWhiteBalance, mode, FALSE);
  // The one write here that notifies. It stands after the silent ones, so whoever reacts finds
  // mode, temperature and tint already reset.
  SetIntParam(kWbReset, 0, TRUE);
  RememberShown();
}

void CWhiteBalancePanelGroup::UpdateEnabling() {
  const BOOL on = GroupOn();
  EnableItem(kParamTemperature, on && Supported(kParamTemperature));
  EnableItem(kParamTint, on && Supported(kParamTint));
  EnableItem(kParamWhiteBalance, on && Supported(kParamWhiteBalance));
  EnableItem(kActionPicker, on && Supported(kParamWhiteBalance));
  // A picker left on in a switched-off group is released and its 0 announced. ShowPicker clears
  // picker_ first, so a notification that leads back here does not announce it again.
  if (!on && picker_) {
    ShowPicker(FALSE);
    SetIntParam(kActionPicker, 0, TRUE);
  }
}

// Commands other than these return FALSE at once and are not handed to the base class's handler.
BOOL CWhiteBalancePanelGroup::OnControl(UINT id, UINT code) {
  if (id == kParamWhiteBalance && code == CBN_SELCHANGE) {
    OnModeChosen();
  } else if ((id == kParamTemperature || id == kParamTint) && code == EN_CHANGE) {
    OnSliderMoved(id);
  } else if (id == kActionPicker && code == BN_CLICKED) {
    OnPickerClicked();
  } else {
    return FALSE;
  }
  return TRUE;
}

void CWhiteBalancePanelGroup::OnModeChosen() {
  int mode = 0;
  if (!GetItemValue(kParamWhiteBalance, &mode)) return;
  float temperature = 0, tint = 0;
  // As shot with no camera values known keeps the sliders where they are.
  if (mode == kWbAsShot && as_shot_temperature_ != 0) {
    temperature = as_shot_temperature_;
    tint = as_shot_tint_;
  } else if (FixedModeTemperature(mode)) {
    // Tint keeps its initial 0, so choosing a fixed mode also clears the tint: mode 4 gives 2850
    // and 0.
    temperature = static_cast<float>(FixedModeTemperature(mode));
  } else {
    GetItemFloat(kParamTemperature, &temperature);
    GetItemFloat(kParamTint, &tint);
  }
  // Both values are written silently before the mode, so the single notification finds all three
  // in agreement.
  PutTemperatureAndTint(temperature, tint);
  SetIntParam(kParamWhiteBalance, mode, TRUE);
  RememberShown();
}

void CWhiteBalancePanelGroup::OnSliderMoved(UINT id) {
  int mode = 0;
  // A slider moved under another mode turns the mode into user values. That is written silently
  // before the slider's value, so the notification never meets a fixed mode with a foreign
  // temperature.
  if (GetItemValue(kParamWhiteBalance, &mode) && mode != kWbUser) {
    SetItemValue(kParamWhiteBalance, kWbUser);
    SetIntParam(kParamWhiteBalance, kWbUser, FALSE);
  }
  float value = 0;
  if (GetItemFloat(id, &value)) SetFloatParam(id, value, TRUE);
  RememberShown();
}

void CWhiteBalancePanelGroup::OnPickerClicked() {
  // Toggled first, so that picker_ already holds the new state when it is written.
  ShowPicker(!picker_);
  SetIntParam(kActionPicker, picker_, TRUE);
}

void CWhiteBalancePanelGroup::ShowPicker(BOOL on) {
  picker_ = on;
  SetButtonPressed(kActionPicker, on);
}

void CWhiteBalancePanelGroup::PutTemperatureAndTint(float temperature, float tint) {
  SetItemFloat(kParamTemperature, temperature);
  SetItemFloat(kParamTint, tint);
  SetFloatParam(kParamTemperature, temperature, FALSE);
  SetFloatParam(kParamTint, tint, FALSE);
}

// Reads the controls rather than the values handed to them, so any rounding by a control is
// remembered as well.
void CWhiteBalancePanelGroup::RememberShown() {
  GetItemValue(kParamWhiteBalance, &last_mode_);
  GetItemFloat(kParamTemperature, &last_temperature_);
  GetItemFloat(kParamTint, &last_tint_);
}

}  // namespace kdrk
