// SPDX-License-Identifier: GPL-3.0-or-later
// The brush tools' option-bar controls reaching their tools: a spin's change, a combo's choice
// and the colour button's messages store the control's value in the tool that owns it, and the
// selection brush's mode buttons switch its mode.
#include <iterator>

#include "klu/controls/ext_color_button.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_commands.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

using V = CKluEditorView;

// What a control sets, separate from which tool it belongs to. The kind picks both the
// notification FindBrushCommand accepts and the setter StoreBrushOption calls, so a new kind needs
// a case in both. Being scoped, Setting::kSmooth and Setting::kEffect don't clash with the tool
// numbers of the same names below.
enum class Setting {
  kDiameter,
  kOpacity,
  kFlow,
  kBlur,
  kSpacing,
  kSmooth,
  kBlendMode,
  kAligned,
  kEffect,
  kStrength,
  kColour
};

// Ties one option-bar control to the tool that owns its value. The tool number is used as an index
// into toolsById_.
struct BrushOption {
  int control;
  int tool;
  Setting setting;
};

constexpr int kClone = 7, kSmooth = 8, kSolid = 14, kEffect = 19, kSelection = 22, kEraser = 25,
              kHealing = 26;
constexpr int kSolidColourButton = 10315, kSolidBlendCombo = 10312, kRERColourButton = 10269;

// Control ids must stay unique, because FindOption returns the first match. Order matters too:
// ApplyBrushOptions walks the table from top to bottom, so the effect (10172) is stored before its
// strength (10176), since choosing an effect makes the strength be read again. The red-eye colour
// button has no row, as its messages are handled on their own path.
constexpr BrushOption kOptions[] = {
    {10148, kClone, Setting::kDiameter},
    {10150, kClone, Setting::kOpacity},
    {10151, kClone, Setting::kFlow},
    {10147, kClone, Setting::kBlur},
    {10152, kClone, Setting::kSpacing},
    {10305, kSmooth, Setting::kDiameter},
    {10306, kSmooth, Setting::kOpacity},
    {10307, kSmooth, Setting::kFlow},
    {10304, kSmooth, Setting::kBlur},
    {10309, kSmooth, Setting::kSpacing},
    {10308, kSmooth, Setting::kSmooth},
    {10311, kSolid, Setting::kDiameter},
    {10313, kSolid, Setting::kOpacity},
    {10314, kSolid, Setting::kFlow},
    {10310, kSolid, Setting::kBlur},
    {10316, kSolid, Setting::kSpacing},
    {kSolidBlendCombo, kSolid, Setting::kBlendMode},
    {kSolidColourButton, kSolid, Setting::kColour},
    {10171, kEffect, Setting::kDiameter},
    {10173, kEffect, Setting::kOpacity},
    {10174, kEffect, Setting::kFlow},
    {10170, kEffect, Setting::kBlur},
    {10175, kEffect, Setting::kSpacing},
    {10172, kEffect, Setting::kEffect},
    {10176, kEffect, Setting::kStrength},
    {10281, kSelection, Setting::kDiameter},
    {10282, kSelection, Setting::kFlow},
    {10280, kSelection, Setting::kBlur},
    {10284, kSelection, Setting::kSpacing},
    {10178, kEraser, Setting::kDiameter},
    {10179, kEraser, Setting::kOpacity},
    {10180, kEraser, Setting::kFlow},
    {10177, kEraser, Setting::kBlur},
    {10181, kEraser, Setting::kSpacing},
    {10199, kHealing, Setting::kDiameter},
    {10201, kHealing, Setting::kOpacity},
    {10202, kHealing, Setting::kFlow},
    {10198, kHealing, Setting::kBlur},
    {10203, kHealing, Setting::kSpacing},
    {10146, kClone, Setting::kAligned},
    {10149, kClone, Setting::kBlendMode},
    {10197, kHealing, Setting::kAligned},
    {10200, kHealing, Setting::kBlendMode},
};

// Gives null for a control that isn't in the table, which both callers test. For example, 10149
// yields the clone tool's blend mode row.
const BrushOption* FindOption(UINT control) {
  for (const BrushOption& option : kOptions) {
    if (static_cast<UINT>(option.control) == control) return &option;
  }
  return nullptr;
}

// The four option rows share one handler and differ in the notification code. Their id range is
// left at 0 because the control is matched through kOptions and not by range.
constexpr SEditorCommand kSpinRow{0, 0, &V::OnOptionControl, nullptr, EN_CHANGE};
constexpr SEditorCommand kComboRow{0, 0, &V::OnOptionControl, nullptr, CBN_SELENDOK};
constexpr SEditorCommand kCheckRow{0, 0, &V::OnOptionControl, nullptr, BN_CLICKED};
constexpr SEditorCommand kEffectRow{0, 0, &V::OnOptionControl, nullptr, CBN_SELCHANGE};
constexpr SEditorCommand kModeRow{IDM_EDITOR_SELECTIONBRUSH_ADD, IDM_EDITOR_SELECTIONBRUSH_SUBTRACT,
                                  &V::OnSelectionBrushMode, &V::UpdateSelectionBrushMode, 0};
constexpr SEditorCommand kRERModeRow{0, 0, &V::OnRERMode, &V::UpdateRERMode, 0};
constexpr SEditorCommand kTabletRow{IDM_EDITOR_BRUSHESTABLET, IDM_EDITOR_BRUSHESTABLET, &V::OnBrushesTablet,
                                    &V::UpdateBrushesTablet, 0};

// The red-eye tool's mode of a mode command, -1 for another command.
int RERModeOf(UINT id) {
  // The mode values have to be non-negative, since FindBrushCommand takes a result below 0 to mean
  // that the id is no red-eye mode command.
  switch (id) {
    case IDM_EDITOR_RERMODEBRUSH:
      return CKluEditorTool_RER::kBrushMode;
    case IDM_EDITOR_RERMODEFIND:
      return CKluEditorTool_RER::kRedMode;
    case IDM_EDITOR_RERWHITEEYE:
      return CKluEditorTool_RER::kWhiteMode;
    default:
      return -1;
  }
}

}  // namespace

// Finds the row for an id and notification code, or null when nothing here handles the pair. Code
// 0 is the command itself and CN_UPDATE_COMMAND_UI asks for its state. The table of options comes
// last, after the other lookups have declined. The rows are constants with static lifetime, so the
// returned pointer stays valid.
const SEditorCommand* FindBrushCommand(UINT id, int code) {
  if (id >= kModeRow.first && id <= kModeRow.last && (code == 0 || code == CN_UPDATE_COMMAND_UI)) return &kModeRow;
  if (RERModeOf(id) >= 0 && (code == 0 || code == CN_UPDATE_COMMAND_UI)) return &kRERModeRow;
  if (id == kTabletRow.first && (code == 0 || code == CN_UPDATE_COMMAND_UI)) return &kTabletRow;
  if (const SEditorCommand* row = FindRERCommand(id, code)) return row;
  if (const SEditorCommand* row = FindFillGradualCommand(id, code)) return row;
  if (const SEditorCommand* row = FindOptionFieldCommand(id, code)) return row;
  const BrushOption* option = FindOption(id);
  if (option == nullptr) return nullptr;
  switch (option->setting) {
    case Setting::kColour:
      // The colour button has no command row; its messages arrive through OnOptionColourMessage.
      return nullptr;
    case Setting::kBlendMode:
      return code == CBN_SELENDOK ? &kComboRow : nullptr;
    case Setting::kAligned:
      return code == BN_CLICKED ? &kCheckRow : nullptr;
    case Setting::kEffect:
      return code == CBN_SELCHANGE ? &kEffectRow : nullptr;
    default:
      return code == EN_CHANGE ? &kSpinRow : nullptr;
  }
}

// Copies the control's present value into its tool. The result is true just for a blend mode,
// aligned or effect choice; false covers both a stored spin or colour value and a call that stored
// nothing, so it can't be read as failure.
bool CKluEditorView::StoreBrushOption(UINT id) {
  const BrushOption* option = FindOption(id);
  // Nothing is stored without a live option bar window to read from, or while IsOptionEcho()
  // holds.
  if (option == nullptr || optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr || IsOptionEcho()) {
    return false;
  }
  // The cast is unchecked, so a tool number in kOptions must index an object derived from
  // CKluEditorToolBrush.
  auto* tool = static_cast<CKluEditorToolBrush*>(toolsById_[option->tool]);
  const int value = optionBar_->GetValue(option->control, CKluEditorReBar::kOptionBar);
  switch (option->setting) {
    case Setting::kDiameter:
      tool->SetDiameterValue(value);
      return false;
    case Setting::kOpacity:
      tool->SetOpacityValue(value);
      return false;
    case Setting::kFlow:
      tool->SetFlowValue(value);
      return false;
    case Setting::kBlur:
      tool->SetBlurValue(value);
      return false;
    case Setting::kSpacing:
      tool->SetSpacingValue(value);
      return false;
    case Setting::kSmooth:
      smoothTool_.SetSmoothValue(value);
      return false;
    case Setting::kBlendMode:
      // The solid brush is called through its own member; the other tools with a blend mode row,
      // clone and healing, are reached as source brushes. A blend mode row for any further tool
      // would fall into that unchecked cast.
      if (option->tool == kSolid) {
        solidBrushTool_.SetBlendModeValue(value);
      } else {
        static_cast<CKluEditorToolSourceBrush*>(tool)->SetBlendModeValue(value);
      }
      return true;
    case Setting::kAligned:
      static_cast<CKluEditorToolSourceBrush*>(tool)->SetAlignedValue(value);
      return true;
    case Setting::kEffect:
      // The slider now shows the effect's own strength, which the tool takes again.
      effectBrushTool_.SetEffectMode(value);
      // The strength is read afresh because value holds the effect chosen in the combo.
      effectBrushTool_.SetStrength(optionBar_->GetValue(CKluEditorReBar::kEffectStrength, CKluEditorReBar::kOptionBar));
      return true;
    case Setting::kStrength:
      effectBrushTool_.SetStrength(value);
      return false;
    case Setting::kColour:
      // A colour is read with GetPickColor, so the value fetched above goes unused here.
      solidBrushTool_.SetColorValue(optionBar_->GetPickColor(option->control));
      return false;
  }
  return false;
}

// Brings the tools in line with the whole option bar by storing the table's rows in order. The
// results are ignored, and without an option bar this does nothing.
void CKluEditorView::ApplyBrushOptions() {
  for (const BrushOption& option : kOptions) StoreBrushOption(static_cast<UINT>(option.control));
}

// The red-eye button's messages go to OnRERColourMessage, while OnFillGradualColourMessage is
// handed the messages of all controls. What follows the early return concerns the solid brush's
// button alone.
void CKluEditorView::OnOptionColourMessage(UINT message, UINT control) {
  if (control == static_cast<UINT>(kRERColourButton)) OnRERColourMessage(message);
  OnFillGradualColourMessage(message, control);
  if (control != static_cast<UINT>(kSolidColourButton)) return;
  if (message == WM_KLU_COLORCHOSEN) ApplyOptionSetting(static_cast<int>(control));
  // Pick mode is on from WM_KLU_PICKSTARTED until WM_KLU_PICKENDED, and the cursor is refreshed
  // after the switch at both ends.
  if (message == WM_KLU_PICKSTARTED || message == WM_KLU_PICKENDED) {
    solidBrushTool_.SetPickMode(message == WM_KLU_PICKSTARTED ? 1 : 0);
    CKluEditorTool::RefreshCursor();
  }
}

// A filter's shown result, a pasted floating layer or a gradient in the making holds the
// document's temporary layer, which a stroke of the solid brush would need.
bool CKluEditorView::SolidBrushHeldOff() {
  // The comparison with S_OK is needed because S_OK is zero and would read as false in a plain
  // test. A closed document is ruled out before its layer is asked about.
  if (!document_->IsOpen() || document_->TemporaryLayerExists() != S_OK) return false;
  switch (document_->GetTemporaryLayerType()) {
    case TIETemporaryLayer_FilterResult:
    case TIETemporaryLayer_FloatingImage:
    case TIETemporaryLayer_FloatingText:
    case TIETemporaryLayer_FloatingSymbol:
    case TIETemporaryLayer_GradualFilter:
      return true;
    default:
      return false;
  }
}

void CKluEditorView::OnSelectionBrushMode(UINT id) {
  // The command is ignored unless the selection brush is the current tool, matching the disabled
  // state set in UpdateSelectionBrushMode.
  if (toolId_ != kSelection) return;
  selectionBrushTool_.SetMode(id == IDM_EDITOR_SELECTIONBRUSH_ADD ? 1 : 2);
}

void CKluEditorView::UpdateSelectionBrushMode(CCmdUI* ui) {
  ui->Enable(toolId_ == kSelection);
  // Add stands for mode 1 and subtract for mode 2, as in OnSelectionBrushMode. In mode 2 the
  // subtract button compares 2 with 2 and is checked, while add compares 2 with 1 and is not.
  ui->SetCheck(selectionBrushTool_.Mode() == (ui->m_nID == IDM_EDITOR_SELECTIONBRUSH_ADD ? 1 : 2) ? 1 : 0);
}

void CKluEditorView::OnRERMode(UINT id) { rerTool_.SetMode(RERModeOf(id), 1); }

void CKluEditorView::UpdateRERMode(CCmdUI* ui) {
  // Unlike the selection brush's buttons, these stay enabled whichever tool is current.
  ui->Enable(TRUE);
  ui->SetCheck(rerTool_.Mode() == RERModeOf(ui->m_nID) ? 1 : 0);
}

void CKluEditorView::OnBrushesTablet(UINT) {
  // The dynamic_cast gives null for a tool that isn't a brush, and for no tool at all, so the
  // settings are then skipped; the focus still returns to the view.
  if (auto* brush = dynamic_cast<CKluEditorToolBrush*>(tool_)) brush->ShowTabletSettings();
  ::SetFocus(m_hWnd);
}

void CKluEditorView::UpdateBrushesTablet(CCmdUI* ui) {
  // The command needs both a tablet object and a brush as the current tool.
  ui->Enable(tablet_ != nullptr && dynamic_cast<CKluEditorToolBrush*>(tool_) != nullptr);
}
