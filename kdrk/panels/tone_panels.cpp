// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/panels/tone_panels.h"

#include "klu/controls/themed/theme_slider.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/cursor.h"
#include "platform/ui/standard_controls.h"

namespace kdrk {
namespace {

// Apart from the two cursor resources, these numbers serve as keys of the settings. CHDRPanelGroup
// adds one to each kLights id for the shadows, so 27, 29, 31, 33, 63, 68 and 81 are taken as well.
enum : UINT {
  kToneCurveGroup = 57,
  kToneCurveReset = 75,
  kAddCursor = 21568,
  kMoveCursor = 21569,
  kSaturation = 8,
  kHue = 47,
  kVibrance = 48,
  kColourGroup = 54,
  kColourReset = 72,
  kGrayRed = 42,
  kGrayGreen = 43,
  kGrayBlue = 44,
  kGrayGroup = 64,
  kGrayReset = 82,
  kLightsThreshold = 26,
  kLightsBlend = 28,
  kLightsBlur = 30,
  kLightsIntensity = 32,
  kLightsEv = 67,
  kLightsGroup = 62,
  kLightsReset = 80,
  kShowEvPreference = 4109,
};

constexpr COLORREF kGrey = RGB(96, 96, 96);

// The stops sit in an array that lives only until the calling statement ends.
void Gradient(CBasePanelGroup& panel, UINT id, std::initializer_list<ThemeSliderStop> stops) {
  panel.SetItemGradient(id, stops.begin(), static_cast<int>(stops.size()), nullptr);
}

}  // namespace

CToneCurvePanelGroup::CToneCurvePanelGroup() : CBasePanelGroup(kToneCurveGroup, kToneCurveReset) {}

void CToneCurvePanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 0;
  // The control's id is also the key of its block, which is what OnControl checks for. When
  // creation fails the group is left without the item.
  if (!curve_.Create(this, RECT{0, 0, 200, 200}, kParamToneCurve, 1)) return;
  const HINSTANCE texts = AfxGetResourceHandle();
  // LoadCursorW gives null for a missing resource, and SetCursors then keeps the cursor in use.
  curve_.SetCursors(::LoadCursorW(texts, MAKEINTRESOURCEW(kAddCursor)),
                    ::LoadCursorW(texts, MAKEINTRESOURCEW(kMoveCursor)));
  AddWindow(&curve_, kParamToneCurve, nullptr);
}

void CToneCurvePanelGroup::LoadFromSettings(CParamLib* settings, int /*flags*/) {
  if (!settings) return;
  SetGroupState(settings->GetValue(kToneCurveGroup) != 0);
  // Must be set before UpdateEnabling, which reads it.
  supported_ = settings->IsParamEnabled(kParamToneCurve);
  UpdateEnabling();
  // SetPoints reports nothing, so loading does not come back through OnControl as a write.
  curve_.SetPoints(static_cast<const ToneCurveBlock*>(settings->GetBlock(kParamToneCurve)));
}

void CToneCurvePanelGroup::OnGroupReset() {
  CParamLib defaults;
  defaults.LoadDefaults(kAllGroups);
  // As the control stays silent here, the new curve has to be written below by hand. It is read
  // back from the control, so what is stored is what is shown.
  curve_.SetPoints(static_cast<const ToneCurveBlock*>(defaults.GetBlock(kParamToneCurve)));
  ToneCurveBlock block{};
  // GetPoints leaves a block with a wrong size word alone; without this line an empty block would
  // be written.
  block.size = sizeof(block);
  curve_.GetPoints(&block);
  SetBlockParam(kParamToneCurve, &block, FALSE);
  SetIntParam(kToneCurveReset, 0, TRUE);
}

// supported_ starts out FALSE, so the curve stays disabled until settings have been loaded.
void CToneCurvePanelGroup::UpdateEnabling() { EnableItem(kParamToneCurve, GroupOn() && supported_); }

BOOL CToneCurvePanelGroup::OnControl(UINT id, UINT code) {
  if (id != kParamToneCurve || code != EN_CHANGE) return FALSE;
  ToneCurveBlock block{};
  block.size = sizeof(block);
  curve_.GetPoints(&block);
  SetBlockParam(kParamToneCurve, &block, TRUE);
  return TRUE;
}

CColorPanelGroup::CColorPanelGroup() : CBasePanelGroup(kColourGroup, kColourReset) {}

void CColorPanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 0;
  AddSliderItem(kHue, -180, 180, 1, L"%3.0f", 0, 31293);
  // Red stands at both ends because the hue circle closes. The six steps between are 100 / 6 =
  // 16.7 wide, rounded to 17, 33, 50, 67 and 83.
  Gradient(*this, kHue,
           {{0, RGB(255, 0, 0)},
            {17, RGB(255, 255, 0)},
            {33, RGB(0, 255, 0)},
            {50, RGB(0, 255, 255)},
            {67, RGB(0, 0, 255)},
            {83, RGB(255, 0, 255)},
            {100, RGB(255, 0, 0)}});
  AddSliderItem(kSaturation, 0, 200, 1, L"%3.0f", 100, 31301);
  Gradient(*this, kSaturation, {{0, kGrey}, {100, RGB(255, 0, 0)}});
  AddSliderItem(kVibrance, 0, 200, 1, L"%3.0f", 100, 31314);
  Gradient(*this, kVibrance, {{0, kGrey}, {100, RGB(255, 255, 0)}});
  for (const UINT id : {kHue, kSaturation, kVibrance}) Bind(id, BoundKind::kIntSlider);
}

CGrayScalePanelGroup::CGrayScalePanelGroup() : CBasePanelGroup(kGrayGroup, kGrayReset) {}

void CGrayScalePanelGroup::CreateControls(CParamLib* /*settings*/) {
  tab_ = 1;
  const struct {
    UINT id, label;
    COLORREF colour;
  } channels[] = {
      {kGrayRed, 31275, RGB(255, 0, 0)}, {kGrayGreen, 31274, RGB(0, 255, 0)}, {kGrayBlue, 31273, RGB(0, 0, 255)}};
  for (const auto& channel : channels) {
    AddSliderItem(channel.id, 0, 100, 1, L"%3.0f", 100, channel.label);
    Gradient(*this, channel.id, {{0, kGrey}, {100, channel.colour}});
    Bind(channel.id, BoundKind::kIntSlider);
  }
}

// The base is built before lights_ is set, so Id() cannot be used here and the parameter is tested
// instead. The shadows get group 63 and reset 81.
CHDRPanelGroup::CHDRPanelGroup(BOOL lights)
    : CBasePanelGroup(lights ? kLightsGroup : kLightsGroup + 1, lights ? kLightsReset : kLightsReset + 1),
      lights_(lights) {}

void CHDRPanelGroup::CreateControls(CParamLib* settings) {
  tab_ = 1;
  // Decided once, when the controls are made; ResetUnbound relies on the same answer later. Null
  // settings hide the slider.
  ev_shown_ = settings && settings->GetValue(kShowEvPreference) != 0;
  if (ev_shown_) {
    AddSliderItem(Id(kLightsEv), 1, 3, 0.5f, L"%3.1f", 0, lights_ ? 31291 : 31284);
    // The slider moves in halves (1, 1.5, up to 3), hence the float binding.
    Bind(Id(kLightsEv), BoundKind::kFloatSlider);
  }
  const struct {
    UINT id, label;
    float maximum;
  } sliders[] = {{kLightsThreshold, 31290, 125},
                 {kLightsBlend, 31276, 100},
                 {kLightsBlur, 31277, 100},
                 {kLightsIntensity, 31278, 100}};
  for (const auto& slider : sliders) {
    // Both panels share labels and ranges; only the id differs, such as threshold 26 for the
    // highlights and 27 for the shadows.
    AddSliderItem(Id(slider.id), 0, slider.maximum, 1, L"%3.0f%%", 0, slider.label);
    Bind(Id(slider.id), BoundKind::kIntSlider);
  }
}

// Without its slider the exposure is reset all the same.
void CHDRPanelGroup::ResetUnbound(CParamLib& defaults) {
  // A shown slider was bound in CreateControls, so its parameter is skipped here.
  if (!ev_shown_) SetFloatParam(Id(kLightsEv), defaults.GetValue(Id(kLightsEv)), FALSE);
}

}  // namespace kdrk
