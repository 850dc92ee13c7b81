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

POINT CKluEditorTool_PasteLayerImage::LayerOrigin(SIZE layer, const POINT* at) const {
  if (at != nullptr) return *at;
  const SKluViewMapping* m = Mapping();
  if (m == nullptr || View() == nullptr) return POINT{};
  RECT client{};
  ::GetClientRect(View()->GetSafeHwnd(), &client);
  const RECT shown{std::max<LONG>(m->left, client.left), std::max<LONG>(m->top, client.top),
                   std::min<LONG>(m->right + 1, client.right), std::min<LONG>(m->bottom + 1, client.bottom)};
  double left = 0, top = 0, right = 0, bottom = 0;
  m->ClientToImageExact(shown.left, shown.top, &left, &top);
  m->ClientToImageExact(shown.right, shown.bottom, &right, &bottom);
  const auto place = [](int low, int high, int extent, int imageExtent) {
    int origin = low + (high - low - extent) / 2;
    if (origin + extent > imageExtent) origin = imageExtent - extent;
    return std::max(origin, 0);
  };
  return POINT{place(static_cast<int>(left), static_cast<int>(right), layer.cx, m->w),
               place(static_cast<int>(top), static_cast<int>(bottom), layer.cy, m->h)};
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
  const int w = sized->nWidth, h = sized->nHeight;
  const POINT origin = LayerOrigin(SIZE{w, h}, at);
  const double x = origin.x, y = origin.y;
  STIELayer_FloatingImage_WarpInfo warp{};
  warp.corners[0] = STIEDoublePoint(x, y);
  warp.corners[1] = STIEDoublePoint(x + w - 1, y);
  warp.corners[2] = STIEDoublePoint(x + w - 1, y + h - 1);
  warp.corners[3] = STIEDoublePoint(x, y + h - 1);
  warp.center = STIEDoublePoint((x + x + w - 1) / 2, (y + y + h - 1) / 2);
  warp.bilinear = 0;
  warp.rectangular = 1;
  warp.fitInside = 1;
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
