// SPDX-License-Identifier: GPL-3.0-or-later
// The image layer tool: the clipboard's picture (the editor's own blocks, a file list, a
// bitmap, read through the checked clipboard reader) becomes a floating image layer in one
// undo step, opaque and normal, at a click or centred in what the view shows.
#include "klu/editor/image_layer_tool.h"

#include <algorithm>

#include "kba/kim_depth.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_transparency.h"
#include "klu/editor/clipboard_blocks.h"
#include "klu/editor/editor_view.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/ole.h"
#include "platform/ui/user.h"

namespace {

constexpr unsigned kChangeText = 31601, kCommitText = 31600, kNothingToPaste = 30984;
constexpr int kImageCursor = 16;

// Pictures of fewer than 8 bits and 8-bit colour-palette pictures need a 24-bit copy.
bool NeedsTrueColour(HIMAGE image) {
  const int bits = KIMbpp(image);
  return bits < 8 || (bits == 8 && !KimIsGrey8(image));
}

}  // namespace

CKluEditorTool_PasteLayerImage::CKluEditorTool_PasteLayerImage()
    : CKluEditorTool_PasteLayerSelecting(kChangeText, kCommitText, kImageCursor) {}

void CKluEditorTool_PasteLayerImage::OnLButtonDown(unsigned flags, const POINT* point, float pressure,
                                                   int doubleClick) {
  CKluEditorTool_PasteLayer::OnLButtonDown(flags, point, pressure, doubleClick);
  if (!IsLeftPressed() || HasGeometry() || Mapping() == nullptr) return;
  POINT at{};
  Mapping()->ClientToImage(*point, 0, 1, &at);
  ClearLeftPressed();
  PasteAsLayer(&at);
}

bool CKluEditorTool_PasteLayerImage::PasteAsLayer(const POINT* at) {
  IDataObject* data = nullptr;
  if (FAILED(::OleGetClipboard(&data)) || data == nullptr) return false;
  const bool pasted = PasteDataAsLayer(data, at);
  data->Release();
  if (!pasted && View() != nullptr) {
    AppMessageBoxId(View()->GetSafeHwnd(), kNothingToPaste, MB_YESNO | MB_ICONWARNING, -1);
  }
  return pasted;
}

bool CKluEditorTool_PasteLayerImage::PasteDataAsLayer(IDataObject* data, const POINT* at) {
  const KimImageRef picture(editor_clipboard::ImageFromDataObject(data));
  if (!picture) return false;
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(picture.Get(), 0, &owned);
  const HRESULT status = CreateLayerFromImage(picture.Get(), alpha, at);
  if (owned != 0 && alpha != 0) KIMDeleteImage(alpha);
  return SUCCEEDED(status);
}

HRESULT CKluEditorTool_PasteLayerImage::CreateLayerFromImage(HIMAGE image, HIMAGE alpha, const POINT* at) {
  CKluImageDocument* document = Document();
  if (document == nullptr || image == 0) return E_INVALIDARG;
  KimImageRef converted;
  if (NeedsTrueColour(image)) {
    converted.Reset(KIMColorConvert(image, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr));
    if (!converted) return E_OUTOFMEMORY;
  }
  STIEImageDataBufferEx imageBuffer{}, alphaBuffer{};
  if (!document->MakeBufferDescriptor(converted ? converted.Get() : image, imageBuffer)) return S_FALSE;
  const bool withAlpha = alpha != 0 && document->MakeBufferDescriptor(alpha, alphaBuffer);
  return CreateLayer(&imageBuffer, withAlpha ? &alphaBuffer : nullptr, at);
}

HRESULT CKluEditorTool_PasteLayerImage::CreateLayer(STIEImageDataBufferEx* image, STIEImageDataBufferEx* alpha,
                                                    const POINT* at) {
  CKluImageDocument* document = Document();
  const STIEImageDataBufferEx* sized = image != nullptr ? image : alpha;
  if (document == nullptr || sized == nullptr || sized->nWidth <= 0 || sized->nHeight <= 0) return E_INVALIDARG;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (const HRESULT status = document->BeginEdit(&edit, KluChange_ToolState | KluChange_TemporaryLayer);
      FAILED(status)) {
    return status;
  }
  SetLayerOpacityOption(100);
  SetLayerBlendModeOption(0);
  const int opacity = GetLayerOpacityOption(), blendMode = GetLayerBlendModeOption();
  const SIZE size{sized->nWidth, sized->nHeight};
  const STIELayer_FloatingImage_WarpInfo warp = UprightWarp(LayerOrigin(size, at), size);
  ResetTransformMode();

  document->BeginUpdate();
  HRESULT status = document->TemporaryLayer_InitAsFloatingImage(edit);
  if (SUCCEEDED(status)) status = document->TemporaryLayer_UpdateImageAndAlpha(edit, image, alpha);
  if (SUCCEEDED(status)) status = document->TemporaryLayer_FloatingImage_UpdateWarpInfo(edit, warp);
  if (SUCCEEDED(status)) status = document->TemporaryLayer_SetOpacity(edit, static_cast<float>(opacity) / 100.0f);
  if (SUCCEEDED(status)) {
    status = document->TemporaryLayer_SetImageBlendMode(edit, static_cast<ETIEImageBlendMode>(blendMode));
  }
  if (SUCCEEDED(status)) status = document->TemporaryLayer_FloatingImage_SetAlphaBlur(edit, EdgeSoftness());
  if (SUCCEEDED(status)) RefreshFromDocument(true, false);
  document->EndUpdate();
  if (SUCCEEDED(status)) status = document->CommitEdit(&edit, ChangeText());
  if (edit != nullptr) document->AbortEdit(&edit);
  ShowStatus();
  RepaintView();
  return status;
}
