// SPDX-License-Identifier: GPL-3.0-or-later
// The view's commands for the floating layers: apply and cancel, the six transform modes and
// the placement reset, each for the current image, text or symbol tool.
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "platform/ui/afx/afxmsg.h"

namespace {

// The transform commands in the order of the modes.
constexpr UINT kModeCommands[] = {IDM_EDITOR_LAYER_TRANSFORM, IDM_EDITOR_LAYER_SCALE,   IDM_EDITOR_LAYER_ROTATE,
                                  IDM_EDITOR_LAYER_SKEW,      IDM_EDITOR_LAYER_DISTORT, IDM_EDITOR_LAYER_PERSPECTIVE};

int ModeOfCommand(UINT id) {
  for (int mode = 0; mode < 6; ++mode) {
    if (kModeCommands[mode] == id) return mode;
  }
  return -1;
}

}  // namespace

CKluEditorTool_PasteLayer* CKluEditorView::CurrentFloatingTool() const {
  switch (toolId_) {
    case kToolPasteImage:
    case kToolPasteText:
    case kToolPasteSymbol:
      return static_cast<CKluEditorTool_PasteLayer*>(tool_);
    default:
      return nullptr;
  }
}

void CKluEditorView::OnFloatingLayerCommand(UINT id) {
  CKluEditorTool_PasteLayer* tool = CurrentFloatingTool();
  if (tool == nullptr) return;
  if (id == IDM_EDITOR_LAYER_RESETWARP) tool->ResetWarp();
  if (const int mode = ModeOfCommand(id); mode >= 0) tool->SetTransformMode(mode);
}

void CKluEditorView::OnOpenAsLayerCommand(UINT) {
  if (!document_->IsOpen()) return;
  SelectTool(kToolPasteImage, kSelectNormal);
  if (toolId_ == kToolPasteImage) pasteImageTool_.OpenAsLayer(nullptr);
}

void CKluEditorView::UpdateOpenAsLayerCommand(CCmdUI* ui) {
  ui->Enable(document_->IsOpen() && document_->TemporaryLayerExists() != S_OK);
}

void CKluEditorView::UpdateFloatingLayerCommand(CCmdUI* ui) {
  CKluEditorTool_PasteLayer* tool = CurrentFloatingTool();
  const bool hasLayer = tool != nullptr && tool->HasOwnLayer();
  if (ui->m_nID == IDM_EDITOR_LAYER_RESETWARP) {
    ui->Enable(hasLayer && toolId_ == kToolPasteImage);
    return;
  }
  if (const int mode = ModeOfCommand(ui->m_nID); mode >= 0) {
    ui->Enable(hasLayer);
    ui->SetCheck(hasLayer && tool->TransformMode() == mode ? 1 : 0);
    return;
  }
  ui->Enable(hasLayer);
}
