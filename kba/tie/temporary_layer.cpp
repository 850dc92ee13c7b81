// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/temporary_layer.h"

#include <algorithm>
#include <new>

#include "kba/tie/buffer_operations.h"
#include "kba/tie/document.h"

CTIETemporaryLayer::CTIETemporaryLayer(CTIEDocument* document, const wchar_t* name, int tag)
    : CTIEReferenceable(name, tag),
      CTIEObjectWMM(document->MemoryManager()),
      CTIEObjectWTM(STIEManagers{nullptr, document->GetTileManager()}),
      document_(document) {
  document_->AddRef();
}

CTIETemporaryLayer::~CTIETemporaryLayer() { document_->Release(); }

HRESULT CTIETemporaryLayer::SetSize(SIZE) { return E_NOTIMPL; }

HRESULT CTIETemporaryLayer::GetSize(SIZE& size) {
  size = state_.size;
  return S_OK;
}

HRESULT CTIETemporaryLayer::ResetSize() { return E_NOTIMPL; }

HRESULT CTIETemporaryLayer::SetPosition(POINT) { return E_NOTIMPL; }

HRESULT CTIETemporaryLayer::GetPosition(POINT& position) {
  position = state_.position;
  return S_OK;
}

HRESULT CTIETemporaryLayer::SetOpacity(float) { return E_NOTIMPL; }

HRESULT CTIETemporaryLayer::GetOpacity(float& opacity) {
  opacity = state_.fOpacity;
  return S_OK;
}

HRESULT CTIETemporaryLayer::SetImageBlendMode(ETIEImageBlendMode) { return E_NOTIMPL; }

HRESULT CTIETemporaryLayer::GetImageBlendMode(ETIEImageBlendMode& mode) {
  mode = state_.eBlendMode;
  return S_OK;
}

HRESULT CTIETemporaryLayer::UpdateImageAndAlpha(STIEImageDataBufferEx*, STIEImageDataBufferEx*) { return E_NOTIMPL; }

HRESULT CTIETemporaryLayer::QueryCopyForUndo(CTIETemporaryLayer**) { return E_NOTIMPL; }

HRESULT CTIETemporaryLayer::ReplaceFromUndo(CTIETemporaryLayer**) { return E_NOTIMPL; }

HRESULT CTIETemporaryLayer::DrawCirclesIntoAlpha(ETIEBrushShape, const STIEBrushDrawer_DrawCircles_Circle*, int,
                                                 int) {
  return E_NOTIMPL;
}

HRESULT CTIETemporaryLayer::PrepareCommit() { return S_OK; }

int64_t CTIETemporaryLayer::GetMemorySize() { return 0; }

void CTIETemporaryLayer::GetRect(RECT& rect) {
  POINT position{};
  SIZE size{};
  GetPosition(position);
  GetSize(size);
  rect = RECT{position.x, position.y, position.x + size.cx - 1, position.y + size.cy - 1};
}

void CTIETemporaryLayer::CopyBaseStateTo(CTIETemporaryLayer* target) {
  const int32_t composition = target->state_.nComposition;
  target->state_ = state_;
  target->state_.nComposition = composition;
}

HRESULT CTIETemporaryLayer::StoreOpacity(float opacity) {
  if (!(opacity >= 0.0f && opacity <= 1.0f)) return E_INVALIDARG;
  if (opacity == state_.fOpacity) return S_OK;
  state_.fOpacity = opacity;
  document_->Document_Layers_MarkRectUpdated(nullptr, 0);
  return S_OK;
}

HRESULT CTIETemporaryLayer::StoreImageBlendMode(ETIEImageBlendMode mode) {
  if (mode == state_.eBlendMode) return S_OK;
  state_.eBlendMode = mode;
  document_->Document_Layers_MarkRectUpdated(nullptr, 0);
  return S_OK;
}

namespace {

template <typename T>
T* NewObject(CTIETemporaryLayer* layer, SIZE size, TIEImageBufferType type, const wchar_t* name, int tag) {
  auto* object = new (std::nothrow) T(STIEManagers{nullptr, layer->GetTileManager()}, size.cx, size.cy, type, name, tag);
  if (object && !object->GetWidth()) {
    object->Release();
    return nullptr;
  }
  return object;
}

}  // namespace

CTIEImage* CTIETemporaryLayer::NewImage(SIZE size, TIEImageBufferType type, const wchar_t* name, int tag) {
  return NewObject<CTIEImage>(this, size, type, name, tag);
}

CTIEAlpha* CTIETemporaryLayer::NewAlpha(SIZE size, TIEImageBufferType type, const wchar_t* name, int tag) {
  return NewObject<CTIEAlpha>(this, size, type, name, tag);
}

void CTIETemporaryLayer::WorkingTypes(TIEImageBufferType& image, TIEImageBufferType& alpha) {
  TIEImageBufferType type = TIEImageBufferType_None;
  int has_alpha = 0;
  document_->Document_GetType(type, has_alpha);
  const bool wide = TIEBytesPerChannel(type) > 1;
  alpha = wide ? TIEImageBufferType_GrayF : TIEImageBufferType_Gray8;
  image = TIEChannels(type) == 1 ? alpha : wide ? TIEImageBufferType_RGBAF : TIEImageBufferType_BGR8;
}

void CTIETemporaryLayer::FillAllTiles(ITIETiled* object, const STIEColor& colour) {
  STIETileBuffer fill;
  if (FAILED(object->LockStorageBuffer(TIEStorage_Fill, fill, TIEAccess_Overwrite))) return;
  BufferOp_SetC(colour, fill.pData, fill.nStride, kTIETileSide, kTIETileSide, object->GetBufferType());
  object->ReleaseTileBuffer(fill);
  object->AssignAllTilesStorage(TIEStorage_Fill);
}

void CTIETemporaryLayer::PutInSlot(CTIETemporaryLayer* copy, CTIETemporaryLayer** slot) {
  RECT rect{};
  copy->GetRect(rect);
  if (*slot) {
    RECT current{};
    (*slot)->GetRect(current);
    const bool empty = rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
    rect = empty ? current
                 : RECT{std::min(rect.left, current.left), std::min(rect.top, current.top),
                        std::max(rect.right, current.right), std::max(rect.bottom, current.bottom)};
    (*slot)->Release();
  }
  *slot = copy;
  document_->Document_Layers_MarkRectUpdated(&rect, 0);
}
