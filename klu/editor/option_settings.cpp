// SPDX-License-Identifier: GPL-3.0-or-later
// The option bar's values reaching what they set: each control's value stored in the tool
// that owns it, all of them once the bars exist; and the layer bar's opacity and blend-mode
// fields, which act on the floating layer itself as undo steps, a run of changes of one field
// with nothing in between making one step, and show the layer's own values after an undo step;
// the mask bar's display mode, which shows the selection over or instead of the picture.
#include "klu/editor/editor_commands.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

using V = CKluEditorView;

constexpr UINT kLayerOpacity = 10220, kLayerBlendMode = 10210, kMaskModeCombo = 10224;
constexpr unsigned kOpacityStep = 31595, kBlendModeStep = 31594;
// The selection tools' and the red-eye tool's controls, each stored on its own.
constexpr UINT kSelectionControls[] = {10287, 10346, 10206, 10207, 10279, 10345, 10205, 10296, 10347};
constexpr UINT kRERControls[] = {10262, 10265, 10269, 10270, 10264, 10263, 10266};
// The crop tool's snap and shade boxes.
constexpr UINT kCropBoxes[] = {10163, 10162};

constexpr SEditorCommand kOpacityRow{kLayerOpacity, kLayerOpacity, &V::OnLayerOptionField, nullptr, EN_CHANGE};
constexpr SEditorCommand kBlendModeRow{kLayerBlendMode, kLayerBlendMode, &V::OnLayerOptionField, nullptr,
                                       CBN_SELENDOK};
constexpr SEditorCommand kMaskModeRow{kMaskModeCombo, kMaskModeCombo, &V::OnMaskModeChoice, nullptr, CBN_SELENDOK};

}  // namespace

const SEditorCommand* FindOptionFieldCommand(UINT id, int code) {
  if (id == kLayerOpacity && code == EN_CHANGE) return &kOpacityRow;
  if (id == kLayerBlendMode && code == CBN_SELENDOK) return &kBlendModeRow;
  if (id == kMaskModeCombo && code == CBN_SELENDOK) return &kMaskModeRow;
  return nullptr;
}

void CKluEditorView::ApplyOptionSetting(int id) {
  // After a click or a choice the keys are the view's again.
  if (id != -1) {
    if (StoreBrushOption(static_cast<UINT>(id))) ::SetFocus(m_hWnd);
    return;
  }
  if (tool_ == nullptr) SelectTool(kToolZoom, kSelectNormal);
  ApplyBrushOptions();
  for (const UINT control : kRERControls) ApplyRERControl(control);
  ApplyFillGradualOptions();
  for (const UINT control : kSelectionControls) OnSelectionOption(control);
  for (CKluEditorTool_SelectionBase* tool : SelectionTools()) tool->SetCombineModeCommand(selectionMode_);
  cropTool_.OnBehaviourControlChanged(false);
  for (const UINT control : kCropBoxes) OnCropBehaviourCommand(control);
  ApplyMaskMode();
}

// The engine knows modes 1 to 3; anything else shows the picture alone. Without a document
// there is no engine yet: the next picture's page takes the mode.
void CKluEditorView::ApplyMaskMode() {
  const int mode = maskMode_ >= 1 && maskMode_ <= 3 ? maskMode_ : 0;
  if (CTIEDocument* engine = document_->Engine()) engine->Selection_SetMode(static_cast<ETIESelectionMode>(mode), 0);
  ApplyOutlineToggle();
}

void CKluEditorView::OnMaskModeChoice(UINT id) {
  if (optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr) return;
  maskMode_ = optionBar_->GetValue(static_cast<int>(id), CKluEditorReBar::kMaskBar);
  ApplyMaskMode();
  ::SetFocus(m_hWnd);
}

void CKluEditorView::ResetMaskMode() {
  maskMode_ = 0;
  if (optionBar_ != nullptr && optionBar_->GetSafeHwnd() != nullptr) {
    OptionEcho echo(*this);
    optionBar_->SetValue(static_cast<int>(kMaskModeCombo), maskMode_, CKluEditorReBar::kMaskBar);
  }
  ApplyMaskMode();
}

void CKluEditorView::OnOptionControl(UINT id) { ApplyOptionSetting(static_cast<int>(id)); }

void CKluEditorView::OnLayerOptionField(UINT id) {
  if (IsOptionEcho() || optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr) return;
  const int value = optionBar_->GetValue(static_cast<int>(id), CKluEditorReBar::kLayerBar);
  const bool opacity = id == kLayerOpacity;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (CKluImageDocument::EditTransaction* live = LiveFilterEdit()) {
    // The live filter dialog's result layer belongs to its own edit, which records the step.
    if (opacity) {
      document_->TemporaryLayer_SetOpacity(live, static_cast<float>(value) / 100.0f);
    } else {
      document_->TemporaryLayer_SetImageBlendMode(live, static_cast<ETIEImageBlendMode>(value));
    }
  } else if (document_->IsOpen() && document_->TemporaryLayerExists() == S_OK &&
             SUCCEEDED(document_->BeginEdit(&edit, KluChange_TemporaryLayer))) {
    int& remembered = opacity ? opacityMerge_ : blendModeMerge_;
    const HRESULT status =
        opacity ? document_->TemporaryLayer_SetOpacity(edit, static_cast<float>(value) / 100.0f)
                : document_->TemporaryLayer_SetImageBlendMode(edit, static_cast<ETIEImageBlendMode>(value));
    document_->SetMergeValue(edit, remembered);
    if (SUCCEEDED(status) && SUCCEEDED(document_->CommitEdit(&edit, opacity ? kOpacityStep : kBlendModeStep))) {
      remembered = document_->History().ChangeCounter();
    }
    if (edit != nullptr) document_->AbortEdit(&edit);
  }
  CGradualFilterPresetsComboBox* presets = optionBar_->GetGradualFilterPresetsCombo();
  if (toolId_ == kToolGradualFilter && presets != nullptr) {
    presets->DeselectIfDifferent(opacity ? CGradualFilterPresetsComboBox::kOpacity : CGradualFilterPresetsComboBox::kBlendMode,
                                 value);
  }
  ApplyOptionSetting(static_cast<int>(id));
  if (!opacity) ::SetFocus(m_hWnd);
}

void CKluEditorView::SyncLayerOptions() {
  if (optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr || !document_->IsOpen() ||
      document_->TemporaryLayerExists() != S_OK) {
    return;
  }
  ETIEImageBlendMode mode{};
  float opacity = 1.0f;
  document_->Engine()->TemporaryLayer_GetImageBlendMode(mode);
  if (FAILED(document_->Engine()->TemporaryLayer_GetOpacity(opacity))) opacity = 1.0f;
  OptionEcho echo(*this);
  optionBar_->SetValue(static_cast<int>(kLayerBlendMode), static_cast<int>(mode), CKluEditorReBar::kLayerBar);
  optionBar_->SetValue(static_cast<int>(kLayerOpacity), static_cast<int>(opacity * 100 + 0.5f),
                       CKluEditorReBar::kLayerBar);
}
