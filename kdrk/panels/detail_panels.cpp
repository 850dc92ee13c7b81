// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/detail_panels.h"

namespace kdrk {
namespace {

// Sets up four adjustment panels, for sharpness, noise, vignetting and rotation, on top of the
// shared base. Each constructor passes on its group and reset parameters, and CreateControls makes
// the items and binds them under the parameters' own ids. Loading, enabling, writing and resetting
// then run in the base through those bindings. The rotation panel alone also follows changes made
// elsewhere.
enum : UINT {
  kUsmStrength = 9,
  kUsmRadius = 10,
  kUsmThreshold = 11,
  kUsmLumOnly = 12,
  kSharpnessGroup = 56,
  kSharpnessReset = 74,
  kNrLum = 18,
  kNrCol = 19,
  kNoiseGroup = 58,
  kNoiseReset = 76,
  kVignettingAmount = 85,
  kVignettingMidpoint = 86,
  kVignettingGroup = 87,
  kVignettingReset = 88,
  kRotate = 45,
  kTransformGroup = 59,
  kTransformReset = 77,
};

}  // namespace

CSharpnessPanelGroup::CSharpnessPanelGroup() : CBasePanelGroup(kSharpnessGroup, kSharpnessReset) {}

void CSharpnessPanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 0;
  AddSliderItem(kUsmStrength, 0, 500, 1, L"%3.0f", 50, 31309);
  AddSliderItem(kUsmRadius, 0.1f, 50, 0.1f, L"%3.1f", 0.7f, 31308);
  AddSliderItem(kUsmThreshold, 0, 255, 1, L"%3.0f", 2, 31310);
  AddCheckItem(kUsmLumOnly, 31307);
  Bind(kUsmStrength, BoundKind::kIntSlider);
  // The kind has to suit the parameter: bound as a whole number, a default radius of 0.7 would be
  // cut to 0 by ApplyDefaultInt.
  Bind(kUsmRadius, BoundKind::kFloatSlider);
  Bind(kUsmThreshold, BoundKind::kIntSlider);
  Bind(kUsmLumOnly, BoundKind::kCheck);
}

CNoisePanelGroup::CNoisePanelGroup() : CBasePanelGroup(kNoiseGroup, kNoiseReset) {}

void CNoisePanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 0;
  AddSliderItem(kNrLum, 0, 100, 1, L"%3.0f%%", 100, 31299);
  AddSliderItem(kNrCol, 0, 100, 1, L"%3.0f%%", 100, 31298);
  Bind(kNrLum, BoundKind::kIntSlider);
  Bind(kNrCol, BoundKind::kIntSlider);
}

CVignettingCorrectionPanelGroup::CVignettingCorrectionPanelGroup()
    : CBasePanelGroup(kVignettingGroup, kVignettingReset) {}

void CVignettingCorrectionPanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 0;
  AddSliderItem(kVignettingAmount, -100, 100, 1, L"%3.0f%%", 0, 31331);
  AddSliderItem(kVignettingMidpoint, 0, 100, 1, L"%3.0f%%", 50, 31332);
  Bind(kVignettingAmount, BoundKind::kFloatSlider);
  Bind(kVignettingMidpoint, BoundKind::kFloatSlider);
}

CTransformPanelGroup::CTransformPanelGroup() : CBasePanelGroup(kTransformGroup, kTransformReset) {}

void CTransformPanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 0;
  AddSliderItem(kRotate, -180, 180, 0.1f, L"%3.1f", 0, 31305);
  Bind(kRotate, BoundKind::kFloatSlider);
}

// A rotation made outside the panel, or a develop, moves the slider.
void CTransformPanelGroup::OnSettingChanged(CParamLib* settings, UINT id) {
  if (!settings || (id != kRotate && id != kAllParams)) return;
  // Support comes from the last load and is not asked of the record again here.
  EnableItem(kRotate, GroupOn() && Supported(kRotate));
  SetItemFloat(kRotate, settings->GetValue(kRotate));
}

}  // namespace kdrk
