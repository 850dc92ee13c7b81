// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/editor_commands.h"

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_frame.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/plugin_cache.h"
#include "klu/editor/tool_presets_dialog.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/shell/preferences_opener.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/combobox.h"
#include "platform/ui/user.h"

namespace {

using V = CKluEditorView;
// A tool number as ToolOfCommand returns it. UpdateToolCommand disables this tool while
// SolidBrushHeldOff says so.
constexpr int kSolidBrushTool = 14;

// A row holds the first and last command id, the handler, the update rule and the notification
// code it answers to. The first matching row wins, so a widened range can hide a row further down.
// Ranges rely on the ids between the two ends belonging to the same handler, which tells them
// apart by the id it receives. A null rule means that the row gives no state of its own.
constexpr SEditorCommand kCommands[] = {
    {IDM_EDITOR_TOGGLE_ZOOMCROP, IDM_EDITOR_TOGGLE_ZOOMCROP, &V::OnToggleZoomCrop, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_ZOOM_FIT, IDM_EDITOR_ZOOM_FIT, &V::OnZoomCommand, &V::UpdateZoomFit, 0},
    {IDM_EDITOR_ZOOM_FIT_SMALLER, IDM_EDITOR_ZOOM_FIT_SMALLER, &V::OnZoomCommand, &V::UpdateZoomFit, 0},
    {IDM_EDITOR_ZOOM_IN, IDM_EDITOR_ZOOM_IN, &V::OnZoomCommand, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_ZOOM_OUT, IDM_EDITOR_ZOOM_OUT, &V::OnZoomCommand, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_ZOOM_100, IDM_EDITOR_ZOOM_100, &V::OnZoomCommand, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_ZOOM_LOCK, IDM_EDITOR_ZOOM_LOCK, &V::OnZoomCommand, &V::UpdateZoomLock, 0},
    {IDM_EDITOR_ZOOM_COMBO, IDM_EDITOR_ZOOM_COMBO, &V::OnZoomCombo, &V::UpdateWithDocument, CBN_SELENDOK},
    {IDM_EDITOR_ZOOM_COMBO, IDM_EDITOR_ZOOM_COMBO, &V::OnZoomListClosed, &V::UpdateWithDocument, CBN_CLOSEUP},
    {IDM_EDITOR_UNDO, IDM_EDITOR_UNDO, &V::OnUndoCommand, &V::UpdateUndo, 0},
    {IDM_EDITOR_REDO, IDM_EDITOR_REDO, &V::OnUndoCommand, &V::UpdateUndo, 0},
    {IDM_EDITOR_TOOLBAR_ONECOLUMN, IDM_EDITOR_TOOLBAR_TWOCOLUMNS, &V::OnToolColumns, &V::UpdateToolColumns, 0},
    {IDM_EDITOR_NEW, IDM_EDITOR_NEW, &V::OnOpenCommand, &V::UpdateOpenCommand, 0},
    {IDM_EDITOR_OPEN, IDM_EDITOR_OPEN, &V::OnOpenCommand, &V::UpdateOpenCommand, 0},
    {IDM_EDITOR_RELOAD, IDM_EDITOR_RELOAD_FULLRES, &V::OnOpenCommand, &V::UpdateOpenCommand, 0},
    {IDM_EDITOR_NEXT, IDM_EDITOR_NEXT, &V::OnFolderStep, &V::UpdateFolderStep, 0},
    {IDM_EDITOR_PREV, IDM_EDITOR_PREV, &V::OnFolderStep, &V::UpdateFolderStep, 0},
    {IDM_EDITOR_NEXTPAGE, IDM_EDITOR_NEXTPAGE, &V::OnPageCommand, &V::UpdatePageCommand, 0},
    {IDM_EDITOR_PREVPAGE, IDM_EDITOR_PREVPAGE, &V::OnPageCommand, &V::UpdatePageCommand, 0},
    {IDM_EDITOR_DELETEPAGE, IDM_EDITOR_DELETEPAGE, &V::OnPageCommand, &V::UpdatePageCommand, 0},
    {IDM_EDITOR_SAVE, IDM_EDITOR_SAVEAS, &V::OnFileCommand, &V::UpdateFileCommand, 0},
    {IDM_GLOBAL_CONVERTWEB, IDM_GLOBAL_CONVERTWEB, &V::OnFileCommand, &V::UpdateFileCommand, 0},
    {IDM_EDITOR_PRINT, IDM_EDITOR_PRINT, &V::OnPrintCommand, &V::UpdatePrintCommand, 0},
    {IDM_EDITOR_PRINTSETUP, IDM_EDITOR_PRINTSETUP, &V::OnPrintSetupCommand, &V::UpdateWithDocument, 0},
    {IDM_GLOBAL_DELETEFILE, IDM_GLOBAL_DELETEFILE_NRC, &V::OnFileCommand, &V::UpdateFileCommand, 0},
    {IDM_GLOBAL_MOVETO, IDM_GLOBAL_MOVETO, &V::OnFileCommand, &V::UpdateFileCommand, 0},
    {IDM_GLOBAL_COPYTO, IDM_GLOBAL_COPYTO, &V::OnFileCommand, &V::UpdateFileCommand, 0},
    {IDM_GLOBAL_SHOWHISTOGRAM, IDM_GLOBAL_SHOWHISTOGRAM, &V::OnHistogramCommand, &V::UpdateHistogramCommand, 0},
    {IDM_GLOBAL_TRN_FLIPH, IDM_GLOBAL_TRN_ROT90, &V::OnTransformCommand, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_CHANGEBPP16GRAY, IDM_EDITOR_CHANGEBPP8GRAY, &V::OnColourDepthCommand, &V::UpdateColourDepth, 0},
    {IDM_EDITOR_VARIATIONS, IDM_EDITOR_VARIATIONS, &V::OnVariationsCommand, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_LAYER_EFFECTS, IDM_EDITOR_LAYER_EFFECTS, &V::OnLayerEffectsCommand, &V::UpdateLayerEffectsCommand,
     0},
    {IDM_EDITOR_LAYER_OPEN, IDM_EDITOR_LAYER_OPEN, &V::OnOpenAsLayerCommand, &V::UpdateOpenAsLayerCommand, 0},
    {IDM_EDITOR_LAYER_RESETWARP, IDM_EDITOR_LAYER_RESETWARP, &V::OnFloatingLayerCommand,
     &V::UpdateFloatingLayerCommand, 0},
    {IDM_EDITOR_LAYER_DISTORT, IDM_EDITOR_LAYER_SKEW, &V::OnFloatingLayerCommand, &V::UpdateFloatingLayerCommand, 0},
    {IDM_GLOBAL_COPY, IDM_GLOBAL_COPY, &V::OnCopyCommand, &V::UpdateWithDocument, 0},
    {IDM_GLOBAL_PASTE, IDM_GLOBAL_PASTE, &V::OnPasteCommand, &V::UpdatePasteCommand, 0},
    {IDM_GLOBAL_ASSIGNICC, IDM_GLOBAL_ASSIGNICC, &V::OnProfileCommand, &V::UpdateProfileCommand, 0},
    {IDM_GLOBAL_CONVERTICC, IDM_GLOBAL_CONVERTICC, &V::OnProfileCommand, &V::UpdateProfileCommand, 0},
    {IDM_GLOBAL_RATING_1, IDM_GLOBAL_RATING_5, &V::OnRatingCommand, &V::UpdateRating, 0},
    {IDM_GLOBAL_RATING_NONE, IDM_GLOBAL_RATING_NONE, &V::OnRatingCommand, &V::UpdateRating, 0},
    {IDM_GLOBAL_LABEL_FIRST, IDM_GLOBAL_LABEL_LAST, &V::OnLabelCommand, &V::UpdateLabel, 0},
    {IDM_GLOBAL_REMOVEGPS, IDM_GLOBAL_REMOVEGPS, &V::OnRemoveGpsCommand, &V::UpdateWithGpsPosition, 0},
    {IDM_GLOBAL_SETGPS, IDM_GLOBAL_SETGPS, &V::OnSetGpsCommand, &V::UpdateWithDocument, 0},
    {IDM_GLOBAL_SETGPS_GOOGLEEARTH, IDM_GLOBAL_SETGPS_GOOGLEEARTH, &V::OnGlobeGpsCommand, &V::UpdateWithDocument, 0},
    {IDM_GLOBAL_SHOWGPS, IDM_GLOBAL_SHOWGPS, &V::OnShowGpsCommand, &V::UpdateWithGpsPosition, 0},
    {IDM_GLOBAL_SHOWGPS_GOOGLEARTH, IDM_GLOBAL_SHOWGPS_GOOGLEARTH, &V::OnGpsListCommand, &V::UpdateWithGpsPosition, 0},
    {IDM_EDITOR_SELECTION_LOAD, IDM_EDITOR_SELECTION_LOAD, &V::OnSelectionLoadCommand, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_SELECTION_SAVE, IDM_EDITOR_SELECTION_SAVE, &V::OnSelectionSaveCommand, &V::UpdateSelectionSaveCommand,
     0},
    {IDM_EDITOR_IMAGEPROPERTIES, IDM_EDITOR_IMAGEPROPERTIES, &V::OnImagePropertiesCommand, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_SELECTALL, IDM_EDITOR_SELECTALL, &V::OnSelectionCommand, &V::UpdateSelectionCommand, 0},
    {IDM_EDITOR_SELECTALL_KEY, IDM_EDITOR_SELECTALL_KEY, &V::OnSelectionCommand, &V::UpdateSelectionCommand, 0},
    {IDM_EDITOR_DESELECT, IDM_EDITOR_DESELECT, &V::OnSelectionCommand, &V::UpdateSelectionCommand, 0},
    {IDM_EDITOR_SELECTIONINVERT, IDM_EDITOR_SELECTIONINVERT, &V::OnSelectionCommand, &V::UpdateSelectionCommand, 0},
    {IDM_EDITOR_SELECTION_NORMAL, IDM_EDITOR_SELECTION_NORMAL, &V::OnSelectionModeCommand,
     &V::UpdateSelectionModeCommand, 0},
    {IDM_EDITOR_SELECTION_ADD, IDM_EDITOR_SELECTION_ADD, &V::OnSelectionModeCommand, &V::UpdateSelectionModeCommand,
     0},
    {IDM_EDITOR_SELECTION_SUBTRACT, IDM_EDITOR_SELECTION_SUBTRACT, &V::OnSelectionModeCommand,
     &V::UpdateSelectionModeCommand, 0},
    {IDM_EDITOR_SELECTION_INTERSECT, IDM_EDITOR_SELECTION_INTERSECT, &V::OnSelectionModeCommand,
     &V::UpdateSelectionModeCommand, 0},
    {IDM_EDITOR_TRANSPARENCY_SET, IDM_EDITOR_TRANSPARENCY_SET, &V::OnTransparencyCommand, &V::UpdateTransparencySet, 0},
    {IDM_EDITOR_TRANSPARENCY_REMOVE, IDM_EDITOR_TRANSPARENCY_REMOVE, &V::OnTransparencyCommand, &V::UpdateWithDocument,
     0},
    {IDM_EDITOR_SELECTION_FILL, IDM_EDITOR_SELECTION_FILL, &V::OnSelectionPaintCommand, &V::UpdateSelectionPaintCommand,
     0},
    {IDM_EDITOR_SELECTION_REFINE, IDM_EDITOR_SELECTION_REFINE, &V::OnSelectionPaintCommand,
     &V::UpdateSelectionPaintCommand, 0},
    {IDM_EDITOR_SELECTION_STROKE, IDM_EDITOR_SELECTION_STROKE, &V::OnSelectionPaintCommand,
     &V::UpdateSelectionPaintCommand, 0},
    {IDM_EDITOR_CROP_APPLY, IDM_EDITOR_CROP_APPLY, &V::OnCropCommand, &V::UpdateCropCommand, 0},
    {IDM_EDIOTR_CROPMODE_GOLDENRATIO, IDM_EDIOTR_CROPMODE_THIRDS, &V::OnCropCommand, &V::UpdateCropCommand, 0},
    {IDM_EDITOR_SELECTALL_CROP, IDM_EDITOR_SELECTALL_EX, &V::OnCropCommand, &V::UpdateCropCommand, 0},
    {IDM_EDITOR_CROP_BEHAVIOR_SWAP, IDM_EDITOR_CROP_BEHAVIOR_SWAP, &V::OnCropBehaviourCommand, &V::UpdateCropBehaviour,
     0},
    {10157, 10157, &V::OnCropBehaviourCommand, &V::UpdateCropBehaviour, CBN_SELENDOK},
    {10159, 10160, &V::OnCropBehaviourCommand, &V::UpdateCropBehaviour, EN_CHANGE},
    {10162, 10163, &V::OnCropBehaviourCommand, nullptr, BN_CLICKED},
    // The selection tools' values on the option bar.
    {10287, 10287, &V::OnSelectionOption, nullptr, EN_CHANGE},
    {10346, 10346, &V::OnSelectionOption, nullptr, EN_CHANGE},
    {10206, 10207, &V::OnSelectionOption, nullptr, EN_CHANGE},
    {10279, 10279, &V::OnSelectionOption, nullptr, BN_CLICKED},
    {10345, 10345, &V::OnSelectionOption, nullptr, BN_CLICKED},
    {10205, 10205, &V::OnSelectionOption, nullptr, BN_CLICKED},
    {10296, 10296, &V::OnSelectionOption, nullptr, BN_CLICKED},
    {10347, 10347, &V::OnSelectionOption, nullptr, CBN_SELENDOK},
    {IDM_EDITOR_TOOLPRESETS, IDM_EDITOR_TOOLPRESETS, &V::OnToolPresets, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_ADVANCEDHISTOGRAM, IDM_EDITOR_ADVANCEDHISTOGRAM, &V::OnAdvancedHistogram, &V::UpdateWithDocument, 0},
    {IDM_EDITOR_COLORPROOF, IDM_EDITOR_COLORPROOF, &V::OnDisplayCheckCommand, &V::UpdateDisplayCheckCommand, 0},
    {IDM_GLOBAL_BLOWOUTDETECTOR, IDM_GLOBAL_BLOWOUTDETECTOR, &V::OnDisplayCheckCommand, &V::UpdateDisplayCheckCommand, 0},
    {kFirstPlugInCommand, kLastPlugInCommand, &V::RunPlugInFilter, &V::UpdateWithDocument, 0},
    {kPlugInSettingsCommand, kPlugInSettingsCommand, &V::OnPlugInSettings, nullptr, 0},
    {IDM_EDITOR_LAYER_APPLY, IDM_EDITOR_LAYER_APPLY, &V::OnLayerCommand, &V::UpdateLayerCommand, 0},
    {IDM_EDITOR_LAYER_CANCEL, IDM_EDITOR_LAYER_CANCEL, &V::OnLayerCommand, &V::UpdateLayerCommand, 0},
    {IDM_EDITOR_MASKMODE_INVERTED, IDM_EDITOR_MASKMODE_NORMAL, &V::OnMaskModeCommand, &V::UpdateMaskModeCommand, 0},
    {IDM_EDITOR_SELECTION_SHOWOUTLINE, IDM_EDITOR_SELECTION_SHOWOUTLINE, &V::OnMaskModeCommand,
     &V::UpdateMaskModeCommand, 0},
    {IDM_EDITOR_FOCUSPOINTS, IDM_EDITOR_FOCUSPOINTS, &V::OnFocusPointsCommand, &V::UpdateFocusPointsCommand, 0},
    {IDM_GLOBAL_RENAME, IDM_GLOBAL_RENAME, &V::OnRenameCommand, &V::UpdateFileCommand, 0},
    {IDM_EDITOR_ACQUIRE, IDM_EDITOR_ACQUIRE, &V::OnAcquireCommand, nullptr, 0},
    {IDM_EDITOR_CLOSE, IDM_EDITOR_CLOSE, &V::OnCloseCommand, nullptr, 0},
    {IDM_EDITOR_SWITCHTOBROWSE, IDM_EDITOR_SWITCHTOVIEWER, &V::OnModuleSwitchCommand, nullptr, 0},
    // The tools' apply command.
    {IDM_EDITOR_APPLY_TOOL, IDM_EDITOR_APPLY_TOOL, &V::OnApplyToolCommand, &V::UpdateApplyToolCommand, 0},
    {IDM_EDITOR_MESH_NEW, IDM_EDITOR_MESH_DELETE, &V::OnMeshCommand, &V::UpdateMeshCommand, 0},
};

// The 27 tool commands share one row.
constexpr SEditorCommand kToolRow{0, 0, &V::OnToolCommand, &V::UpdateToolCommand, 0};

}  // namespace

// Finds the row for a command in a fixed order: the tools, the brush commands, the filter
// commands, then the table above. An id known to an earlier source never reaches a later one for
// the same code. Null means that the view does not know the command.
const SEditorCommand* FindEditorCommand(UINT id, int code) {
  // Code 0 is a plain command. Other notifications that carry a tool's id fall through to the
  // lookups below.
  if (CKluEditorView::ToolOfCommand(id) != 0 && (code == 0 || code == CN_UPDATE_COMMAND_UI)) return &kToolRow;
  if (const SEditorCommand* row = FindBrushCommand(id, code)) return row;
  if (const SEditorCommand* row = FindFilterCommand(id, code)) return row;
  for (const SEditorCommand& row : kCommands) {
    // An update request ignores the row's notification code, so of the two rows for
    // IDM_EDITOR_ZOOM_COMBO it finds the first. A real notification tells them apart: CBN_SELENDOK
    // reaches OnZoomCombo and CBN_CLOSEUP reaches OnZoomListClosed.
    if (id >= row.first && id <= row.last && (code == row.notification || code == CN_UPDATE_COMMAND_UI)) return &row;
  }
  return nullptr;
}

// Routes commands, control notifications and update requests through the rows. The handler runs
// without its update rule being asked, so handlers must test for themselves what they depend on.
// Messages without a row go on to CWnd.
BOOL CKluEditorView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Pending state gets the first look: what it swallows reaches neither a rule nor a handler.
  if (SwallowedByPendingState(nID, nCode, pExtra)) return TRUE;
  const SEditorCommand* row = FindEditorCommand(nID, nCode);
  if (row == nullptr) return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  if (nCode == CN_UPDATE_COMMAND_UI) {
    // FALSE tells the asker that no rule set the state. QueryCommandState then goes on to ask
    // whether a handler exists.
    if (row->rule == nullptr) return FALSE;
    (this->*row->rule)(static_cast<CCmdUI*>(pExtra));
    return TRUE;
  }
  if (row->handler == nullptr) return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  // With handler info the caller is asking whether the command would be handled, so the answer is
  // given without running it. Without this return, QueryCommandState would carry out the command
  // it asks about.
  if (pHandlerInfo != nullptr) return TRUE;
  (this->*row->handler)(nID);
  return TRUE;
}

// Asks in two stages: first the update rule, then, if no rule set an enabled state, whether a
// handler exists. IDM_EDITOR_CLOSE, for example, has a handler but no rule in its row, so its
// state comes from the second stage.
int CKluEditorView::QueryCommandState(UINT id) {
  if (id == 0 || id == 0xFFFF) return 0;
  CKluBogusCmdUI probe;
  probe.m_nID = id;
  // The result alone is not enough: a rule may set just a check or radio mark, as
  // UpdateToolColumns does, and then m_bEnableChanged is what sends the query to the second stage.
  if (OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr) && probe.m_bEnableChanged) return probe.enabled;
  AFX_CMDHANDLERINFO info{};
  return OnCmdMsg(id, CN_COMMAND, nullptr, &info) ? 1 : 0;
}

int CKluEditorView::QueryCommandCheck(UINT id) {
  CKluBogusCmdUI probe;
  probe.m_nID = id;
  // The result is not needed: when no rule sets a check, the probe still holds the value it was
  // created with.
  OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &probe, nullptr);
  return probe.checked;
}

int CKluEditorView::ToolOfCommand(UINT id) {
  // Tools count from 1 so that 0 can mean that the id belongs to no tool. FindEditorCommand relies
  // on this.
  for (int tool = 1; tool <= kToolCount; ++tool) {
    if (kToolCommands[tool] == id) return tool;
  }
  return 0;
}

void CKluEditorView::OnToolCommand(UINT id) { SelectTool(ToolOfCommand(id), kSelectNormal); }

void CKluEditorView::UpdateToolCommand(CCmdUI* ui) {
  const int tool = ToolOfCommand(ui->m_nID);
  // The held-off test applies to the solid brush alone; the other tools depend only on what the
  // document allows.
  ui->Enable(ToolAllowedForDocument(tool) && !(tool == kSolidBrushTool && SolidBrushHeldOff()));
  ui->SetCheck(tool == toolId_ ? 1 : 0);
}

void CKluEditorView::OnToolPresets(UINT) {
  // The dialog is given the mouse position in screen coordinates, as the handler receives nothing
  // but the command id.
  POINT below{};
  ::GetCursorPos(&below);
  CEditorToolPresetsDlg dialog(this, tool_, below);
  dialog.DoModal();
}

// The preferences open at the page of the filter plug-in folders.
void CKluEditorView::OnPlugInSettings(UINT) { OpenPreferencesSheet(this, kPlugInFoldersPage); }

// From any tool other than zoom this goes to zoom, and from zoom to crop, so from a third tool the
// first use always lands on zoom.
void CKluEditorView::OnToggleZoomCrop(UINT) { SelectTool(toolId_ == kToolZoom ? kToolCrop : kToolZoom, kSelectNormal); }

void CKluEditorView::UpdateWithDocument(CCmdUI* ui) { ui->Enable(document_->IsOpen()); }

void CKluEditorView::OnZoomCommand(UINT id) {
  // Repeats the test of the update rules, because OnCmdMsg runs a handler without asking its rule.
  if (!document_->IsOpen()) return;
  switch (id) {
    case IDM_EDITOR_ZOOM_FIT:
      ZoomFit();
      break;
    case IDM_EDITOR_ZOOM_FIT_SMALLER:
      ZoomFitSmaller();
      break;
    case IDM_EDITOR_ZOOM_IN:
      ZoomIn(nullptr);
      break;
    case IDM_EDITOR_ZOOM_OUT:
      ZoomOut(nullptr);
      break;
    case IDM_EDITOR_ZOOM_100:
      SetZoom(DocumentSize(), 1.0f, nullptr);
      break;
    case IDM_EDITOR_ZOOM_LOCK:
      zoomLock_ = !zoomLock_;
      break;
    default:
      break;
  }
}

void CKluEditorView::UpdateZoomFit(CCmdUI* ui) {
  const int mode = ui->m_nID == IDM_EDITOR_ZOOM_FIT ? kZoomFit : kZoomFitSmaller;
  ui->Enable(document_->IsOpen());
  // A selected zoom of about 0 stands for a fitted view rather than a factor, and zoomMode_ then
  // says which fit. At a fixed zoom of 1.0 neither command is checked. The tolerance avoids
  // comparing floats for equality.
  ui->SetCheck(std::fabs(selectedZoom_) < 0.001f && zoomMode_ == mode ? 1 : 0);
}

void CKluEditorView::UpdateZoomLock(CCmdUI* ui) {
  ui->Enable(document_->IsOpen());
  ui->SetCheck(zoomLock_ ? 1 : 0);
}

void CKluEditorView::OnZoomCombo(UINT) {
  if (!document_->IsOpen() || optionBar_ == nullptr) return;
  // Entries 0 and 1 are the two fits and the steps follow, so entry 3 is kZoomSteps[1]. With no
  // entry selected the index is negative and the zoom stays as it is.
  const int item = optionBar_->GetZoomCombo().GetCurSel();
  if (item == 0) {
    ZoomFit();
  } else if (item == 1) {
    ZoomFitSmaller();
  } else if (item >= 2 && item < 2 + kZoomStepCount) {
    SetZoom(DocumentSize(), kZoomSteps[item - 2], nullptr);
  }
  ::SetFocus(m_hWnd);
  // Leaves word for OnZoomListClosed, which acts only after a choice. A list closed without one
  // does not move the focus to the view.
  zoomChosen_ = true;
}

// A choice in the open list comes before the list closes, and the closing combo box takes the
// focus for itself: after a choice the view takes it back then, so that the keys reach the view.
void CKluEditorView::OnZoomListClosed(UINT) {
  if (!zoomChosen_) return;
  zoomChosen_ = false;
  ::SetFocus(m_hWnd);
}

void CKluEditorView::OnUndoCommand(UINT id) {
  // The reach is tested here as well as in UpdateUndo, so a command that arrives with nothing to
  // undo or redo does nothing.
  if (id == IDM_EDITOR_UNDO && document_->UndoReach() > 0) document_->UndoSteps(1);
  if (id == IDM_EDITOR_REDO && document_->RedoReach() > 0) document_->RedoSteps(1);
}

void CKluEditorView::UpdateUndo(CCmdUI* ui) {
  ui->Enable((ui->m_nID == IDM_EDITOR_UNDO ? document_->UndoReach() : document_->RedoReach()) > 0);
}

void CKluEditorView::OnToolColumns(UINT id) {
  // The argument is a switch and not a count: 1 asks for two columns and 0 for one.
  if (frame_ != nullptr) frame_->SetToolColumns(id == IDM_EDITOR_TOOLBAR_TWOCOLUMNS ? 1 : 0);
}

void CKluEditorView::UpdateToolColumns(CCmdUI* ui) {
  const bool two = frame_ != nullptr && frame_->IsTwoToolColumns();
  // Marks exactly one of the two commands: the comparison is true for the two-column command when
  // two is true, and for the one-column command when it is false. Without a frame the one-column
  // command is marked.
  ui->SetRadio((ui->m_nID == IDM_EDITOR_TOOLBAR_TWOCOLUMNS) == two);
}

void CKluEditorView::UpdateRating(CCmdUI* ui) {
  ui->Enable(document_->IsOpen());
  // A rating outside one to five stars counts as none.
  const int rating = GetRating();
  // The five star ids follow one another, so a rating of 3 gives IDM_GLOBAL_RATING_1 + 2. Ratings
  // of 0 or 6 give the id for none, so one of the six commands is always the checked one.
  const UINT shown = rating >= 1 && rating <= 5 ? IDM_GLOBAL_RATING_1 + static_cast<UINT>(rating - 1)
                                                : static_cast<UINT>(IDM_GLOBAL_RATING_NONE);
  ui->SetCheck(ui->m_nID == shown ? 1 : 0);
}
