// SPDX-License-Identifier: GPL-3.0-or-later
// The view's copy and paste: the document's picture put on the clipboard as a bitmap, and the
// clipboard's picture made a floating layer over the document or opened as a new one.
#include "kba/drag_drop.h"
#include "kba/image_scaling.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_image_ref.h"
#include "klu/editor/clipboard_blocks.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/cursor.h"
#include "platform/ui/ole.h"
#include "platform/win/global_memory.h"

namespace {

constexpr UINT kCopyFailed = 30443;

// The document's picture with its metadata as a bitmap the clipboard takes: 48 bits become 24,
// 16-bit grey becomes 8-bit grey.
HRESULT ClipboardPicture(CKluImageDocument& document, KimImageRef& out) {
  HIMAGE copy = 0;
  HRESULT status = document.CopyOutBackground(&copy);
  out.Reset(copy);
  if (SUCCEEDED(status)) status = document.CopyExtendedDataTo(out.Get());
  if (FAILED(status)) return status;
  if (KIMbpp(out.Get()) == 48) {
    out.Reset(KimMakeTrueColor(out.Get(), 0));
    if (!out) return E_OUTOFMEMORY;
  }
  if (KIMbpp(out.Get()) == 16) {
    KimImageRef grey(KIMCreateGrayScaleImage(KIMWidth(out.Get()), KIMHeight(out.Get())));
    if (!grey || !KimConvertColors(out.Get(), grey.Get(), 0, 35, 0, nullptr, nullptr, 0)) return E_OUTOFMEMORY;
    out.Reset(grey.Detach());
  }
  return S_OK;
}

}  // namespace

bool CKluEditorView::FillClipboardDib(IDataObject* data) {
  if (!document_->IsOpen() || data == nullptr) return false;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  KimImageRef picture;
  HGLOBAL block = nullptr;
  bool done = SUCCEEDED(ClipboardPicture(*document_, picture)) && (block = KIMGetGlobalBlock(picture.Get())) != nullptr;
  if (done) {
    FORMATETC format{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    done = SUCCEEDED(data->SetData(&format, &medium, TRUE));
    if (!done) ::GlobalFree(block);
  }
  ::SetCursor(previous);
  if (!done) {
    ShowMessage(kCopyFailed);
    return false;
  }
  UpdateCapabilities();
  return true;
}

void CKluEditorView::OnCopyCommand(UINT) {
  if (!document_->IsOpen()) return;
  TIEImageBufferType type{};
  int alpha = 0;
  // A selection or an alpha channel goes through the editor's own blocks, which the image
  // layer tool writes.
  if (HasSelection() || (SUCCEEDED(document_->GetType(type, alpha)) && alpha != 0)) {
    pasteImageTool_.CopyToClipboard();
    return;
  }
  kp::ComPtr<IDataObject> data;
  if (FAILED(Kda::CreateDataObject(data.Put())) || !data) return;
  if (FillClipboardDib(data.Get())) ::OleSetClipboard(data.Get());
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
