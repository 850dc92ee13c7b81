// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/effect_brush.h"

#include "kba/registry.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"

namespace {

// Each of five member brushes holds its own strength, and mode_ decides which one the base tool
// paints with. Activate and SetEffectMode hand BrushOf(mode_) to the base class, and that brush's
// Begin passes its effect number and strength to the brush layer. Constructors read the last
// values from the registry and destructors write them back, while LoadSettings and SaveSettings do
// the same under a key the caller gives.
constexpr wchar_t kRebarKey[] = L"Rebars\\EditorRebar";
constexpr int kStrengthSlider = CKluEditorReBar::kEffectStrength, kEffectCombo = 10172;

}  // namespace

// The value name is kept as a bare pointer and read again in the destructor, so it must outlive
// the brush; the string literals passed below do.
CToneBrush::CToneBrush(int effect, unsigned undoTextId, const wchar_t* strengthValue, int lowest, int highest)
    : CMegaBrush(undoTextId), effect_(effect), strengthValue_(strengthValue), lowest_(lowest), highest_(highest) {
  SetRegistryName(L"EffectBrush");
  strength_ = KbaLoadRegIntW(kRebarKey, strengthValue_, 20, 0, 0, 0);
}

CToneBrush::~CToneBrush() { KbaSaveRegIntW(kRebarKey, strengthValue_, strength_, 0); }

HRESULT CToneBrush::Begin() { return BeginLayer(STIEBrushToolConfig{TIEBrushTool_Tone, effect_, strength_, 0, 0}); }

// The first argument must agree with the case numbers in BrushOf. The undo text ids follow another
// order: gamma, effect 1, has 31581 and contrast, effect 2, has 31580.
CBrightnessBrush::CBrightnessBrush() : CToneBrush(0, 31579, L"EffectBrushStrengthBrightness", -100, 100) {}
CGammaBrush::CGammaBrush() : CToneBrush(1, 31581, L"EffectBrushStrengthGamma", -100, 100) {}
CContrastBrush::CContrastBrush() : CToneBrush(2, 31580, L"EffectBrushStrengthContrast", -100, 100) {}
CSaturationBrush::CSaturationBrush() : CToneBrush(3, 31582, L"EffectBrushStrengthSaturation", -100, 100) {}
CSharpenBrush::CSharpenBrush() : CToneBrush(4, 31583, L"EffectBrushStrengthSharpen", 0, 100) {}

// Flow and spacing reach the tool only through the view's plain stores.
CKluEditorTool_EffectBrush::CKluEditorTool_EffectBrush()
    : CKluEditorToolBrushSelecting({10171, 10170, 10173, 0, 0}, 0) {
  mode_ = KbaLoadRegIntW(kRebarKey, L"EffectBrushEffectMode", 0, 0, 0, 0);
}

CKluEditorTool_EffectBrush::~CKluEditorTool_EffectBrush() {
  KbaSaveRegIntW(kRebarKey, L"EffectBrushEffectMode", mode_, 0);
}

CToneBrush& CKluEditorTool_EffectBrush::BrushOf(int mode) {
  switch (mode) {
    case 1:
      return gamma_;
    case 2:
      return contrast_;
    case 3:
      return saturation_;
    case 4:
      return sharpen_;
    default:
      return brightness_;
  }
}

void CKluEditorTool_EffectBrush::Activate() {
  CKluEditorToolBrush::Activate();
  SetCurrentBrush(&BrushOf(mode_));
}

// The mode and brush are set before the bar is looked for, so the choice holds even without a bar.
void CKluEditorTool_EffectBrush::SetEffectMode(int mode) {
  mode_ = mode;
  CToneBrush& brush = BrushOf(mode);
  SetCurrentBrush(&brush);
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return;
  CKluEditorView::OptionEcho echo(*View());
  // The range goes first: on a change from sharpen (0 to 100) to gamma at -40, the slider would
  // otherwise get -40 while still ranged from 0.
  bar->SetEffectStrengthRange(brush.LowestStrength(), brush.HighestStrength());
  bar->SetValue(kStrengthSlider, brush.Strength(), CKluEditorReBar::kOptionBar);
}

void CKluEditorTool_EffectBrush::SetStrength(int strength) {
  strength_ = strength;
  BrushOf(mode_).SetStrength(strength);
}

void CKluEditorTool_EffectBrush::LoadSettings(CString key, int a, int b) {
  CKluEditorToolBrush::LoadSettings(key, a, b);
  // The effect must come before the strength, because SetStrength writes to the brush of the
  // current mode_. SetEffectMode has by then shown that brush's earlier strength, so the slider is
  // set again below.
  SetEffectMode(KbaLoadRegIntW(key.GetString(), L"EffectMode", 0, 0, 0, 0));
  SetStrength(KbaLoadRegIntW(key.GetString(), L"Strength", 0, 0, 0, 0));
  CKluEditorReBar* bar = OptionBar();
  if (bar == nullptr) return;
  CKluEditorView::OptionEcho echo(*View());
  bar->SetValue(kStrengthSlider, strength_, CKluEditorReBar::kOptionBar);
  bar->SetValue(kEffectCombo, mode_, CKluEditorReBar::kOptionBar);
}

void CKluEditorTool_EffectBrush::SaveSettings(CString key, int a) {
  CKluEditorToolBrush::SaveSettings(key, a);
  KbaSaveRegIntW(key.GetString(), L"EffectMode", mode_, 0);
  KbaSaveRegIntW(key.GetString(), L"Strength", strength_, 0);
}
