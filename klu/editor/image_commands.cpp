// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's commands that change the image in one undo step: the flips and quarter turns,
// the colour depth, the variations and the floating layer's shadow. Each opens an edit for the
// kinds it changes, works through the document's guarded operations and commits, or puts
// everything back on a failure.
#include <string>

#include "kba/image_rotation.h"
#include "kba/kim_image_ref.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/layer_shadow_dialog.h"
#include "klu/editor/variations_dialog.h"
#include "klu/editor/whole_image_edit.h"
#include "klu/shell/shell_helpers.h"

namespace {

using Edit = CKluImageDocument::EditTransaction;

// A command, the transform code of the bitmap core it applies and its step's name.
struct STransformCommand {
  UINT id;
  int code;
  unsigned title;
};

constexpr STransformCommand kTransforms[] = {
    {IDM_GLOBAL_TRN_FLIPV, 1, 31586},  {IDM_GLOBAL_TRN_FLIPH, 2, 31585},  {IDM_GLOBAL_TRN_ROT90, 3, 31610},
    {IDM_GLOBAL_TRN_ROT180, 4, 31608}, {IDM_GLOBAL_TRN_ROT270, 5, 31609},
};

// A colour depth command and the buffer type it converts to.
struct SDepthCommand {
  UINT id;
  TIEImageBufferType type;
};

constexpr SDepthCommand kDepths[] = {
    {IDM_EDITOR_CHANGEBPP24, TIEImageBufferType_BGR8},
    {IDM_EDITOR_CHANGEBPP48, TIEImageBufferType_BGR16},
    {IDM_EDITOR_CHANGEBPP8GRAY, TIEImageBufferType_Gray8},
    {IDM_EDITOR_CHANGEBPP16GRAY, TIEImageBufferType_Gray16},
};

constexpr unsigned kColourDepthTitle = 31567;
constexpr unsigned kVariationsTitle = 31625;
// The shadow's step takes the command's name; the effects button's text when the catalogue has none.
constexpr unsigned kLayerEffectsText = 30362;

TIEImageBufferType DepthOfCommand(UINT id) {
  for (const SDepthCommand& row : kDepths) {
    if (row.id == id) return row.type;
  }
  return TIEImageBufferType_None;
}

// The page image with the document's metadata and profile, transformed by the code.
HRESULT TransformedPage(CKluImageDocument& document, int code, KimImageRef& out) {
  HIMAGE copy = 0;
  HRESULT status = document.CopyOutBackground(&copy);
  const KimImageRef page(copy);
  if (SUCCEEDED(status)) status = document.CopyExtendedDataTo(page.Get());
  if (FAILED(status)) return status;
  out.Reset(KimTransformHIMAGE(page.Get(), 0, nullptr, code, 1));
  return out ? S_OK : E_OUTOFMEMORY;
}

// The tools that place a floating layer: the pasted picture, text and symbol.
bool PlacesFloatingLayer(int tool) {
  return tool == kToolPasteImage || tool == kToolPasteText || tool == kToolPasteSymbol;
}

std::wstring LayerEffectsStepName() {
  const wchar_t* name = CCommandTable::GetName(IDM_EDITOR_LAYER_EFFECTS);
  return name != nullptr && *name != L'\0' ? std::wstring(name) : LoadText(kLayerEffectsText);
}

}  // namespace

void CKluEditorView::OnTransformCommand(UINT id) {
  const STransformCommand* command = nullptr;
  for (const STransformCommand& row : kTransforms) {
    if (row.id == id) command = &row;
  }
  CKluImageDocument& document = *document_;
  Edit* edit = nullptr;
  if (command == nullptr || !document.IsOpen() ||
      FAILED(document.BeginEdit(&edit, KluChange_Selection | KluChange_Image | KluChange_ExtendedData))) {
    return;
  }
  KimImageRef turned;
  HRESULT status = TransformedPage(document, command->code, turned);
  if (SUCCEEDED(status)) status = document.ReplaceImage(edit, turned.Get(), false);
  if (SUCCEEDED(status)) status = document.CopyExtendedDataFrom(edit, turned.Get());
  EndWholeImageEdit(document, &edit, status, command->title);
}

void CKluEditorView::OnColourDepthCommand(UINT id) {
  const TIEImageBufferType target = DepthOfCommand(id);
  CKluImageDocument& document = *document_;
  TIEImageBufferType type{};
  int hasAlpha = 0;
  if (target == TIEImageBufferType_None || !document.IsOpen() || FAILED(document.GetType(type, hasAlpha)) ||
      type == target) {
    return;
  }
  Edit* edit = nullptr;
  if (FAILED(document.BeginEdit(&edit, KluChange_Image))) return;
  EndWholeImageEdit(document, &edit, document.Document_ConvertToType(edit, target, hasAlpha), kColourDepthTitle);
}

void CKluEditorView::UpdateColourDepth(CCmdUI* ui) {
  TIEImageBufferType type{};
  int hasAlpha = 0;
  const bool known = document_->IsOpen() && SUCCEEDED(document_->GetType(type, hasAlpha));
  const bool current = known && type == DepthOfCommand(ui->m_nID);
  ui->Enable(known && !current);
  ui->SetCheck(current ? 1 : 0);
}

void CKluEditorView::OnVariationsCommand(UINT) {
  CKluImageDocument& document = *document_;
  Edit* edit = nullptr;
  if (!document.IsOpen() || FAILED(document.BeginEdit(&edit, KluChange_Image))) return;
  HIMAGE copy = 0;
  HRESULT status = document.CopyOutBackground(&copy);
  const KimImageRef page(copy);
  if (SUCCEEDED(status)) status = document.CopyExtendedDataTo(page.Get());
  if (SUCCEEDED(status)) {
    CVariationsDlg dialog(page.Get(), this);
    const bool chosen = dialog.DoModal() == IDOK && dialog.GetResultImage() != 0;
    status = chosen ? document.ReplaceBackgroundFromImage(edit, dialog.GetResultImage()) : E_ABORT;
  }
  EndWholeImageEdit(document, &edit, status, kVariationsTitle);
}

void CKluEditorView::OnLayerEffectsCommand(UINT) {
  CKluImageDocument& document = *document_;
  Edit* edit = nullptr;
  if (!document.IsOpen() || !PlacesFloatingLayer(toolId_) ||
      FAILED(document.BeginEdit(&edit, KluChange_TemporaryLayer))) {
    return;
  }
  CEditor_LayerEffects_Shadow dialog(this, &document, edit);
  if (dialog.DoModal() == IDOK) document.CommitEdit(&edit, LayerEffectsStepName().c_str());
  if (edit != nullptr) document.AbortEdit(&edit);
}

void CKluEditorView::UpdateLayerEffectsCommand(CCmdUI* ui) {
  ui->Enable(document_->IsOpen() && PlacesFloatingLayer(toolId_));
}
