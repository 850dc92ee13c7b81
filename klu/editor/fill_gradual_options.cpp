// SPDX-License-Identifier: GPL-3.0-or-later
// The fill and gradual filter tools' option-bar controls and commands: each changed value goes
// to its tool; the gradual filter's presets are chosen, saved under a name asked for and deleted
// after a question; its direction is swapped; and the layer's apply and cancel reach the filter
// while the tool is current.
#include <string>

#include "klu/acquire/preset_save_dialog.h"
#include "klu/controls/ext_color_button.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_commands.h"
#include "klu/editor/editor_filter_dialogs.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/user.h"

namespace {

using V = CKluEditorView;
using Fill = CKluEditorTool_Fill;
using Gradual = CKluEditorTool_GradualFilter;
using Presets = CGradualFilterPresetsComboBox;

// A table pairs control ids and notification codes with view methods, which read the current value
// from the option bar and pass it to the fill or gradual filter tool. Colour buttons take another
// way in: their messages arrive at OnFillGradualColourMessage, which calls the same option
// methods. Those methods do nothing while IsOptionEcho holds, so values the program itself puts on
// the bar don't come back as user changes.
constexpr UINT kSavePreset = IDM_EDITOR_GRADUALFILTERADDPRESET, kDeletePreset = IDM_EDITOR_GRADUALFILTERDELETEPRESET;
constexpr UINT kPresetsCombo = CKluEditorReBar::kGradualFilterPresets;
constexpr UINT kDeleteQuestion = 31108;

// A row holds the first and last id, the handler, the rule that updates the control's state, and
// the notification code. The save and delete row is a range, so kSavePreset must not be greater
// than kDeletePreset, and an id between them would match too.
constexpr SEditorCommand kFillRows[] = {
    {Fill::kToleranceSpin, Fill::kToleranceSpin, &V::OnFillOption, nullptr, EN_CHANGE},
    {Fill::kContiguousBox, Fill::kContiguousBox, &V::OnFillOption, nullptr, BN_CLICKED},
    {Fill::kMatchModeList, Fill::kMatchModeList, &V::OnFillOption, nullptr, CBN_SELENDOK},
    {Gradual::kTransitionSpin, Gradual::kTransitionSpin, &V::OnGradualFilterOption, nullptr, EN_CHANGE},
    {kPresetsCombo, kPresetsCombo, &V::OnGradualFilterCommand, nullptr, CBN_SELENDOK},
    {kSavePreset, kDeletePreset, &V::OnGradualFilterCommand, &V::UpdateGradualFilterCommand, 0},
    {Gradual::kSwapButton, Gradual::kSwapButton, &V::OnGradualFilterCommand, &V::UpdateGradualFilterCommand, 0},
};

}  // namespace

const SEditorCommand* FindFillGradualCommand(UINT id, int code) {
  for (const SEditorCommand& row : kFillRows) {
    // A state query (CN_UPDATE_COMMAND_UI) matches only a row with a rule: the swap button is
    // found both for code 0 and for the query, the tolerance spin only for EN_CHANGE.
    if (id >= row.first && id <= row.last && (code == row.notification || (code == CN_UPDATE_COMMAND_UI && row.rule))) {
      return &row;
    }
  }
  return nullptr;
}

void CKluEditorView::OnFillOption(UINT id) {
  if (optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr || IsOptionEcho()) return;
  const int value = optionBar_->GetValue(static_cast<int>(id), CKluEditorReBar::kOptionBar);
  switch (id) {
    case Fill::kToleranceSpin:
      fillTool_.SetTolerance(value);
      // Tolerance returns without moving the focus: EN_CHANGE comes while the user is typing, and
      // taking the focus would break off the entry. The check box and the list leave the switch
      // and give the keyboard back to the view.
      return;
    case Fill::kContiguousBox:
      fillTool_.SetContiguous(value);
      break;
    case Fill::kMatchModeList:
      fillTool_.SetMatchMode(value);
      break;
    // The colour button lands here, as would an id not listed above.
    default:
      fillTool_.SetFillColor(optionBar_->GetPickColor(static_cast<int>(id)));
      return;
  }
  ::SetFocus(m_hWnd);
}

void CKluEditorView::OnGradualFilterOption(UINT id) {
  if (optionBar_ == nullptr || optionBar_->GetSafeHwnd() == nullptr || IsOptionEcho()) return;
  Presets* presets = optionBar_->GetGradualFilterPresetsCombo();
  // Every id but the transition spin is treated as the colour button, so a new control needs its
  // own branch before the colour code.
  if (id == Gradual::kTransitionSpin) {
    const int value = optionBar_->GetValue(static_cast<int>(id), CKluEditorReBar::kOptionBar);
    gradualFilterTool_.SetTransitionSize(value);
    // The presets list is told which field changed and its new value, so that it can drop a
    // selection that no longer describes the tool.
    if (presets != nullptr) presets->DeselectIfDifferent(Presets::kTransition, value);
    return;
  }
  const COLORREF colour = optionBar_->GetPickColor(static_cast<int>(id));
  gradualFilterTool_.SetColour(colour);
  if (presets != nullptr) presets->DeselectIfDifferent(Presets::kColour, static_cast<int>(colour));
}

// The presets list may be null when there is no bar, so the cases that use it test it first.
// Swapping the direction needs no list and works without it.
void CKluEditorView::OnGradualFilterCommand(UINT id) {
  Presets* presets = optionBar_ != nullptr ? optionBar_->GetGradualFilterPresetsCombo() : nullptr;
  GradualFilterPreset preset{};
  switch (id) {
    case kPresetsCombo:
      if (presets != nullptr && presets->GetSelectedPreset(preset)) gradualFilterTool_.ApplyPreset(preset);
      ::SetFocus(m_hWnd);
      break;
    case kSavePreset: {
      if (presets == nullptr || toolId_ != kToolGradualFilter || !gradualFilterTool_.CanEditPreset()) return;
      CPresetSaveDialog dialog(this, L"");
      if (dialog.DoModal() != IDOK) return;
      // The settings are read only after the name is confirmed; a cancelled dialog leaves both the
      // list and its stored form as they were.
      gradualFilterTool_.FillPresetRecord(preset);
      const int index = presets->AddPreset(dialog.strName.GetString(), preset.colour, preset.transition,
                                           preset.transparency, preset.blendMode);
      // The index from AddPreset goes to FillList, so the list is rebuilt around the new entry
      // before it is saved.
      presets->FillList(index);
      presets->Save();
      break;
    }
    case kDeletePreset: {
      // The selected preset is fetched for its name, which fills the question; with nothing
      // selected no question is asked.
      if (presets == nullptr || !presets->GetSelectedPreset(preset)) return;
      const std::wstring question = LoadTextFilled(kDeleteQuestion, {preset.name});
      if (AppMessageBox(m_hWnd, question.c_str(), MB_YESNO, nullptr) != IDYES) return;
      presets->DeleteSelected();
      presets->Save();
      break;
    }
    case Gradual::kSwapButton:
      if (toolId_ == kToolGradualFilter) gradualFilterTool_.SwapDirection();
      break;
    default:
      break;
  }
}

void CKluEditorView::UpdateGradualFilterCommand(CCmdUI* ui) {
  const bool editable = toolId_ == kToolGradualFilter && gradualFilterTool_.CanEditPreset();
  // Deleting depends on a selected entry in the list, not on the current tool; saving and swapping
  // need the gradual filter to be current and its preset editable.
  if (ui->m_nID == kDeletePreset) {
    Presets* presets = optionBar_ != nullptr ? optionBar_->GetGradualFilterPresetsCombo() : nullptr;
    ui->Enable(presets != nullptr && presets->GetSelectedIndex() >= 0);
    return;
  }
  ui->Enable(editable);
}

void CKluEditorView::OnFillGradualColourMessage(UINT message, UINT control) {
  const bool fill = control == static_cast<UINT>(Fill::kColourButton);
  if (!fill && control != static_cast<UINT>(Gradual::kColourButton)) return;
  if (message == WM_KLU_COLORCHOSEN) {
    if (fill) {
      OnFillOption(control);
    } else {
      OnGradualFilterOption(control);
    }
  }
  // The start and end of picking become 1 and 0 in the tool's pick mode. The cursor is refreshed
  // at once, as it would otherwise keep its old shape until the next mouse move.
  if (message == WM_KLU_PICKSTARTED || message == WM_KLU_PICKENDED) {
    const int on = message == WM_KLU_PICKSTARTED ? 1 : 0;
    if (fill) {
      fillTool_.SetPickMode(on);
    } else {
      gradualFilterTool_.SetPickMode(on);
    }
    CKluEditorTool::RefreshCursor();
  }
}

// Reads the four fill controls into the fill tool through the same handler a user change takes, so
// without a bar window or during an echo nothing is passed on. The check box and list steps also
// move the focus to the view.
void CKluEditorView::ApplyFillGradualOptions() {
  for (const UINT id : {Fill::kToleranceSpin, Fill::kContiguousBox, Fill::kMatchModeList, Fill::kColourButton}) {
    OnFillOption(id);
  }
}
