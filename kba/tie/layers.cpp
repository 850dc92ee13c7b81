// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/com/hresult.h"

// ---- CTIELayerBase ----

CTIELayerBase::CTIELayerBase(ITIEDocumentEvents* document, CTIEMemoryManager* memoryManager,
                             CTIETileManager* tileManager)
    : CTIEObjectWMM(memoryManager), CTIEObjectWTM(STIEManagers{memoryManager, tileManager}), document_(document) {}

CTIELayerBase::~CTIELayerBase() {
  if (versions_) versions_->Release();
}

HRESULT CTIELayerBase::SetPosition(const POINT& position) {
  MarkUpdated(nullptr);
  position_ = position;
  MarkUpdated(nullptr);
  return S_OK;
}

HRESULT CTIELayerBase::GetPosition(POINT& position) {
  position = position_;
  return S_OK;
}

HRESULT CTIELayerBase::GetSize(SIZE& size) {
  size = size_;
  return S_OK;
}

HRESULT CTIELayerBase::GetBoundingRect(RECT& rect) {
  GetBounds(rect);
  rect = RECT{rect.left + position_.x, rect.top + position_.y, rect.right + position_.x, rect.bottom + position_.y};
  return S_OK;
}

HRESULT CTIELayerBase::SetOpacity(float opacity) {
  opacity_ = opacity;
  MarkUpdated(nullptr);
  return S_OK;
}

HRESULT CTIELayerBase::GetOpacity(float& opacity) {
  opacity = opacity_;
  return S_OK;
}

HRESULT CTIELayerBase::SetImageBlendMode(ETIEImageBlendMode mode) {
  mode_ = mode;
  MarkUpdated(nullptr);
  return S_OK;
}

HRESULT CTIELayerBase::GetImageBlendMode(ETIEImageBlendMode& mode) {
  mode = mode_;
  return S_OK;
}

HRESULT CTIELayerBase::GetEffectsInfo(STIELayer_EffectsInfo& info) {
  info = effects_;
  return S_OK;
}

HRESULT CTIELayerBase::SetEffectsInfo(const STIELayer_EffectsInfo& info) {
  MarkUpdated(nullptr);
  effects_ = info;
  MarkUpdated(nullptr);
  if (document_) document_->Document_Layers_MarkRectUpdated(nullptr, 0);
  return S_OK;
}

HRESULT CTIELayerBase::QueryCopyForUndo(void** copy) {
  if (copy) *copy = nullptr;
  return E_NOTIMPL;
}

HRESULT CTIELayerBase::ReplaceFromUndo(void** copy) { return QueryCopyForUndo(copy); }

HRESULT CTIELayerBase::PrepareForBlend(POINT, ITIEAlpha*, int* sublayers) {
  if (sublayers) *sublayers = 1;
  return S_OK;
}

HRESULT CTIELayerBase::GetSublayer(int index, STIEBlendSublayer* sublayer) {
  if (!sublayer || index < 0 || index > 1) return E_INVALIDARG;
  if (index == 1) return FillEffectSublayer(sublayer);
  const HRESULT status = FillContentSublayer(sublayer);
  if (SUCCEEDED(status) && sublayer->bEnabled && sublayer->pImage) {
    if (!versions_) versions_ = new (std::nothrow) CTIESublayersVersionInfo();
    if (versions_) versions_->Update(2, sublayer->pImage, sublayer->pAlpha);
  }
  return status;
}

HRESULT CTIELayerBase::FillEffectSublayer(STIEBlendSublayer* sublayer) {
  *sublayer = STIEBlendSublayer{};
  return S_OK;
}

void CTIELayerBase::MarkUpdated(const RECT* rect) {
  if (!document_) return;
  RECT area;
  if (rect) area = *rect;
  else GetBounds(area);
  const RECT moved{area.left + position_.x, area.top + position_.y, area.right + position_.x,
                   area.bottom + position_.y};
  document_->Document_Layers_MarkRectUpdated(&moved, 0);
}

void CTIELayerBase::GetBounds(RECT& bounds) {
  const RECT content{0, 0, size_.cx - 1, size_.cy - 1};
  if (!effects_.bEnabled) {
    bounds = content;
    return;
  }
  const int margin = (effects_.nSize + 63) / 64 * 64;
  const double angle = (static_cast<double>(effects_.fAngle) - 90.0) * 0.017453292519943295;
  const int dx = static_cast<int>(std::cos(angle) * effects_.nDistance + 0.5);
  const int dy = static_cast<int>(std::sin(angle) * effects_.nDistance + 0.5);
  const RECT effect{dx - margin, dy - margin, size_.cx - 1 + effects_.nSize + dx, size_.cy - 1 + effects_.nSize + dy};
  if (content.left == 0 && content.top == 0 && content.right == 0 && content.bottom == 0) {
    bounds = effect;
    return;
  }
  bounds = RECT{std::min(content.left, effect.left), std::min(content.top, effect.top),
                std::max(content.right, effect.right), std::max(content.bottom, effect.bottom)};
}

// ---- CTIELayer_Background ----

CTIELayer_Background::CTIELayer_Background(ITIEDocumentEvents* document, CTIEMemoryManager* memoryManager,
                                           CTIETileManager* tileManager)
    : CTIEReferenceable(L"TIE\\TIELayer_Background", 0), CTIELayerBase(document, memoryManager, tileManager) {}

CTIELayer_Background::~CTIELayer_Background() = default;

uint64_t CTIELayer_Background::GetMemorySize() {
  return (pImage ? pImage->GetMemorySize() : 0) + (pAlpha ? pAlpha->GetMemorySize() : 0);
}

HRESULT CTIELayer_Background::FillContentSublayer(STIEBlendSublayer* sublayer) {
  *sublayer = STIEBlendSublayer{1, position_.x, position_.y, size_.cx, size_.cy, opacity_, mode_, pImage, pAlpha, 0,
                                0, 0};
  if (pImage) pImage->AddRef();
  if (pAlpha) pAlpha->AddRef();
  return S_OK;
}

// ---- CTIELayer_Floating ----

CTIELayer_Floating::CTIELayer_Floating(ITIEDocumentEvents* document, CTIEMemoryManager* memoryManager,
                                       CTIETileManager* tileManager)
    : CTIEReferenceable(L"TIE\\TIELayer_Floating", 0), CTIELayerBase(document, memoryManager, tileManager) {}

HRESULT CTIELayer_Floating::PrepareForBlend(POINT, ITIEAlpha*, int* sublayers) {
  if (sublayers) *sublayers = 0;
  return S_OK;
}

HRESULT CTIELayer_Floating::FillContentSublayer(STIEBlendSublayer* sublayer) {
  *sublayer = STIEBlendSublayer{};
  return S_OK;
}
