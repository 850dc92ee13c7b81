// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor allows while something is pending: the live filter dialog, the map dialog,
// a print job that draws through the view, a floating layer of a paste-layer tool, a result of
// the gradual filter or a Droste shape. Each state has its own commands and, except the map
// dialog and the print job, the common ones (navigation, undo, the selection and the layer's
// fields); any other command is disabled and swallowed. Also the question whether closing must
// ask first, the layer's apply and cancel, the mask display's commands and the progress of long
// operations, which Escape stops.
#include "klu/editor/pending_states.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "kba/registry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_frame.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/user.h"

namespace {

// Navigation, displays, undo and redo, the selection tools and commands, the mask display, the
// brushes' fields and the layer's fields, effects, apply and cancel.
constexpr UINT kCommonCommands[] = {
    10352, 10354, 10348, 10350, 10351, 10339, 10330, 10373, 10441, 10189, 10323, 10324, 10342, 10259, 10462,
    10331, 10333, 10327, 10329, 10328, 10338, 10294, 10289, 10302, 10292, 10287, 10279, 10346, 10345, 10141,
    10206, 10207, 10205, 10288, 10275, 10278, 10166, 10297, 10224, 10227, 10228, 10225, 10226, 10300, 10220,
    10210, 10213, 10209, 10211, 10332, 10687, 10285, 10286, 10280, 10281, 10282, 10283, 10284, 10293,
};
// Zoom, pan, the blown-out display and the full screen: all the map dialog and a print job leave.
constexpr UINT kViewingCommands[] = {10352, 10354, 10348, 10350, 10351, 10339, 10330, 10373, 10189};
// The gradual filter's tool command, transition, colour, swap, preset box and preset commands.
constexpr UINT kGradualFilterCommands[] = {10453, 10195, 10193, 10192, 10194, 10190, 10191};
// A floating layer's feather fields and its six ways of transforming.
constexpr UINT kLayerCommands[] = {10241, 10688, 10248, 10250, 10251, 10252, 10247, 10249};
constexpr UINT kPasteImageTool = 10455, kPasteTextTool = 10457, kPasteSymbolTool = 10456, kOriginalSize = 10244,
               kDrosteTool = 10325;

template <size_t N>
bool OnList(const UINT (&list)[N], UINT id) {
  return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

bool OwnCommand(EKluPendingState state, UINT id) {
  switch (state) {
    case EKluPendingState::kViewingOnly: return OnList(kViewingCommands, id);
    case EKluPendingState::kGradualFilter: return OnList(kGradualFilterCommands, id);
    case EKluPendingState::kPasteImage: return id == kPasteImageTool || id == kOriginalSize || OnList(kLayerCommands, id);
    case EKluPendingState::kPasteText: return id == kPasteTextTool || OnList(kLayerCommands, id);
    case EKluPendingState::kPasteSymbol: return id == kPasteSymbolTool || OnList(kLayerCommands, id);
    case EKluPendingState::kDroste: return id == kDrosteTool;
    default: return false;
  }
}

constexpr UINT kMaskModeCombo = 10224;

}  // namespace

bool IsCommandAllowedIn(EKluPendingState state, UINT id) {
  if (state == EKluPendingState::kNone) return true;
  if (OwnCommand(state, id)) return true;
  return state != EKluPendingState::kViewingOnly && OnList(kCommonCommands, id);
}

int MaskModeOfCommand(UINT id) {
  switch (id) {
    case IDM_EDITOR_MASKMODE_NONE: return 0;
    case IDM_EDITOR_MASKMODE_NORMAL: return 1;
    case IDM_EDITOR_MASKMODE_INVERTED: return 2;
    case IDM_EDITOR_MASKMODE_MASKONLY: return 3;
    default: return -1;
  }
}

// ---- The view's side ----

EKluPendingState CKluEditorView::PendingState() const {
  if (!document_->IsOpen()) return EKluPendingState::kNone;
  if (IsFilterDialogOpen()) return EKluPendingState::kFilterDialog;
  if (gpsDialogOpen_ || printBusy_) return EKluPendingState::kViewingOnly;
  CKluEditorView& self = const_cast<CKluEditorView&>(*this);
  if (self.gradualFilterTool_.HasPendingLayer()) return EKluPendingState::kGradualFilter;
  if (self.pasteImageTool_.HasPendingLayer()) return EKluPendingState::kPasteImage;
  if (self.pasteTextTool_.HasPendingLayer()) return EKluPendingState::kPasteText;
  if (self.pasteSymbolTool_.HasPendingLayer()) return EKluPendingState::kPasteSymbol;
  if (drosteTool_.HasPendingFrame()) return EKluPendingState::kDroste;
  return EKluPendingState::kNone;
}

bool CKluEditorView::SwallowedByPendingState(UINT id, int code, void* extra) {
  if (code != 0 && code != CN_UPDATE_COMMAND_UI) return false;
  if (IsCommandAllowedIn(PendingState(), id)) return false;
  if (code == CN_UPDATE_COMMAND_UI && extra != nullptr) static_cast<CCmdUI*>(extra)->Enable(FALSE);
  return true;
}

bool CKluEditorView::NeedsCloseQuestion() const {
  if (m_hWnd != nullptr && !::IsWindowEnabled(m_hWnd)) return true;
  if (IsFilterDialogOpen() || gpsDialogOpen_ || printBusy_) return true;
  const bool dirtyCounts = KbaLoadRegBOOLW(L"Preferences\\Editor", L"EditorCloseUseDirtyHack", 1, 0) != 0;
  if (dirtyCounts && document_->IsModified()) return true;
  if (tool_ == nullptr) return false;
  if (toolId_ == kToolPasteImage || toolId_ == kToolPasteText || toolId_ == kToolPasteSymbol)
    return tool_->HasPendingLayer() != 0;
  return toolId_ == kToolDroste && drosteTool_.HasPendingFrame();
}

CKluEditorTool* CKluEditorView::ToolWithPendingLayer() {
  for (CKluEditorTool* tool : std::initializer_list<CKluEditorTool*>{&pasteTextTool_, &pasteSymbolTool_,
                                                                    &pasteImageTool_, &gradualFilterTool_}) {
    if (tool->HasPendingLayer()) return tool;
  }
  return nullptr;
}

void CKluEditorView::OnLayerCommand(UINT id) {
  if (LiveFilterEdit() != nullptr) {
    OnFilterLayerCommand(id);
  } else if (CKluEditorTool* tool = ToolWithPendingLayer()) {
    if (id == IDM_EDITOR_LAYER_APPLY) tool->ApplyPendingLayer();
    else tool->CancelPendingLayer();
  }
  ::SetFocus(m_hWnd);
}

void CKluEditorView::UpdateLayerCommand(CCmdUI* ui) {
  ui->Enable(LiveFilterEdit() != nullptr || ToolWithPendingLayer() != nullptr);
}

// ---- The mask display ----

void CKluEditorView::OnMaskModeCommand(UINT id) {
  if (id == IDM_EDITOR_SELECTION_SHOWOUTLINE) {
    outlineToggle_ = !outlineToggle_;
  } else {
    maskMode_ = MaskModeOfCommand(id);
    if (optionBar_ != nullptr && optionBar_->GetSafeHwnd() != nullptr) {
      OptionEcho echo(*this);
      optionBar_->SetValue(static_cast<int>(kMaskModeCombo), maskMode_, CKluEditorReBar::kMaskBar);
    }
  }
  ApplyMaskMode();
}

void CKluEditorView::UpdateMaskModeCommand(CCmdUI* ui) {
  ui->Enable(document_->IsOpen());
  if (ui->m_nID == IDM_EDITOR_SELECTION_SHOWOUTLINE) ui->SetCheck(outlineToggle_ ? 1 : 0);
  else ui->SetRadio(MaskModeOfCommand(ui->m_nID) == maskMode_);
}

// The toggle hides the animated outline once while it is off, and shows it again once it is on.
void CKluEditorView::ApplyOutlineToggle() {
  if (outlineToggle_ && outlineHiddenByToggle_) {
    ShowSelectionOutline(0);
    outlineHiddenByToggle_ = false;
  } else if (!outlineToggle_ && !outlineHiddenByToggle_) {
    HideSelectionOutline(0);
    outlineHiddenByToggle_ = true;
  }
}

// ---- Progress ----

void CKluEditorView::SetProgress(double percent) {
  const HWND bar = progress_ != nullptr ? progress_->GetSafeHwnd() : nullptr;
  if (bar == nullptr || !::IsWindowVisible(bar)) return;
  const int position = static_cast<int>(std::lround(percent));
  if (static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0)) != position)
    ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// Keys typed for the editor while the operation runs are taken off the queue: Escape stops it,
// a quit request stops it and is put back, any other key is dropped.
int CKluEditorView::AbortableProgress(int done, int total, void* user) {
  auto* view = static_cast<CKluEditorView*>(user);
  const HWND frame = view != nullptr && view->frame_ != nullptr ? view->frame_->GetSafeHwnd() : nullptr;
  if (frame == nullptr) return 0;
  MSG message{};
  while (::PeekMessageW(&message, frame, WM_KEYDOWN, WM_UNICHAR, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      view->aborted_ = true;
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return -1;
    }
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
      view->aborted_ = true;
      return -1;
    }
  }
  if (total > 0) view->SetProgress(static_cast<double>(done) * 100.0 / total);
  return 0;
}
