// SPDX-License-Identifier: GPL-3.0-or-later
// The red-eye tool's option-bar controls: each changed value goes to the tool, which keeps it
// for the brush or, in the automatic modes, corrects the last eye again with it; and each
// control is enabled only where it acts: the advanced box in brush mode, the target colour
// with the advanced setting, and the automatic values while an eye is held.
#include "klu/controls/ext_color_button.h"
#include "klu/editor/editor_commands.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/user.h"

namespace {

using V = CKluEditorView;

constexpr UINT kAdvancedBox = 10262, kBlur = 10263, kDarken = 10264, kDiameter = 10265, kExtent = 10266,
               kColourButton = 10269, kTolerance = 10270;

constexpr SEditorCommand kSpinRow{0, 0, &V::ApplyRERControl, &V::UpdateRERControl, EN_CHANGE};
constexpr SEditorCommand kBoxRow{0, 0, &V::ApplyRERControl, &V::UpdateRERControl, BN_CLICKED};
constexpr SEditorCommand kStateRow{0, 0, nullptr, &V::UpdateRERControl, 0};

bool IsSpin(UINT id) {
  return id == kBlur || id == kDarken || id == kDiameter || id == kExtent || id == kTolerance;
}

}  // namespace

const SEditorCommand* FindRERCommand(UINT id, int code) {
  const bool spin = IsSpin(id);
  if (!spin && id != kAdvancedBox && id != kColourButton) return nullptr;
  if (code == CN_UPDATE_COMMAND_UI) return &kStateRow;
  if (spin && code == EN_CHANGE) return &kSpinRow;
  if (id == kAdvancedBox && code == BN_CLICKED) return &kBoxRow;
  return nullptr;
}

void CKluEditorView::ApplyRERControl(UINT id) {
  if (optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr || IsOptionEcho()) return;
  if (id == kAdvancedBox) {
    rerTool_.SetAdvanced(optionBar_->IsChecked(static_cast<int>(id)) ? 1 : 0);
    ::SetFocus(m_hWnd);
    return;
  }
  if (id == kColourButton) {
    rerTool_.SetTargetColor(optionBar_->GetPickColor(static_cast<int>(id)));
    return;
  }
  const int value = optionBar_->GetValue(static_cast<int>(id), CKluEditorReBar::kOptionBar);
  switch (id) {
    case kDiameter:
      rerTool_.OnSizeChanged(value);
      break;
    case kTolerance:
      rerTool_.OnToleranceChanged(value);
      break;
    case kDarken:
      rerTool_.OnDarkenChanged(value);
      break;
    case kBlur:
      rerTool_.OnBlurChanged(value);
      break;
    default:
      rerTool_.OnExtentChanged(value);
      break;
  }
}

void CKluEditorView::UpdateRERControl(CCmdUI* ui) {
  const bool brush = rerTool_.Mode() == CKluEditorTool_RER::kBrushMode;
  const bool advanced = rerTool_.Advanced(), eye = rerTool_.HasEyePosition();
  switch (ui->m_nID) {
    case kAdvancedBox:
      ui->Enable(brush);
      break;
    case kColourButton:
      ui->Enable(brush && advanced);
      break;
    case kTolerance:
    case kDarken:
    case kBlur:
      ui->Enable(brush ? advanced : eye);
      break;
    case kDiameter:
      ui->Enable(brush || eye);
      break;
    default:
      ui->Enable(!brush && eye);
      break;
  }
}

void CKluEditorView::OnRERColourMessage(UINT message) {
  if (message == WM_KLU_COLORCHOSEN) ApplyRERControl(kColourButton);
  if (message == WM_KLU_PICKSTARTED || message == WM_KLU_PICKENDED) {
    rerTool_.SetPickMode(message == WM_KLU_PICKSTARTED ? 1 : 0);
    CKluEditorTool::RefreshCursor();
  }
}
