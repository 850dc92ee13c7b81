// SPDX-License-Identifier: GPL-3.0-or-later
// The view's commands for the floating layers: apply and cancel, the six transform modes, the
// placement reset, the edge softness, and the paste that makes the clipboard's picture a
// floating layer.
#include "klu/editor/clipboard_blocks.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/ole.h"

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
  if (id == IDM_EDITOR_LAYER_APPLY) tool->Commit();
  if (id == IDM_EDITOR_LAYER_CANCEL) tool->Discard();
  if (id == IDM_EDITOR_LAYER_RESETWARP) tool->ResetWarp();
  if (const int mode = ModeOfCommand(id); mode >= 0) tool->SetTransformMode(mode);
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

void CKluEditorView::OnPasteCommand(UINT) {
  if (document_->IsOpen() && document_->TemporaryLayerExists() == S_OK) return;
  if (document_->IsOpen() && ::IsClipboardFormatAvailable(CF_DIB)) {
    SelectTool(kToolPasteImage, kSelectNormal);
    pasteImageTool_.PasteAsLayer(nullptr);
    return;
  }
  IDataObject* clipboard = nullptr;
  if (FAILED(::OleGetClipboard(&clipboard)) || clipboard == nullptr) return;
  OpenDataObject(clipboard);
  clipboard->Release();
}

void CKluEditorView::UpdatePasteCommand(CCmdUI* ui) {
  if (::IsClipboardFormatAvailable(CF_DIB)) {
    ui->Enable(TRUE);
    return;
  }
  IDataObject* clipboard = nullptr;
  const bool offered = SUCCEEDED(::OleGetClipboard(&clipboard)) && clipboard != nullptr &&
                       editor_clipboard::OffersPicture(clipboard);
  if (clipboard != nullptr) clipboard->Release();
  ui->Enable(offered);
}
