// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "kba/tie/temporary_layer.h"
#include "kba/tie/temporary_layer_blender.h"
#include "platform/com/hresult.h"

// ---- CTIELayerBase ----

CTIELayerBase::CTIELayerBase(ITIEDocumentEvents* document, CTIEMemoryManager* memoryManager,
                             CTIETileManager* tileManager)
    : CTIEObjectWMM(memoryManager), CTIEObjectWTM(STIEManagers{memoryManager, tileManager}), document_(document) {}

CTIELayerBase::~CTIELayerBase() {
  ReleaseShadow();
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
  const STIEShadowGeometry g = TIEShadowGeometry(effects_);
  const int dx = g.offset.x, dy = g.offset.y;
  const RECT effect{dx - g.margin, dy - g.margin, size_.cx - 1 + effects_.nSize + dx,
                    size_.cy - 1 + effects_.nSize + dy};
  if (content.left == 0 && content.top == 0 && content.right == 0 && content.bottom == 0) {
    bounds = effect;
    return;
  }
  bounds = RECT{std::min(content.left, effect.left), std::min(content.top, effect.top),
                std::max(content.right, effect.right), std::max(content.bottom, effect.bottom)};
}

// ---- CTIELayer_Background ----

bool TIEIsPaintingTemporaryLayer(int type) {
  return type == TIETemporaryLayer_BrushTool || type == TIETemporaryLayer_FilterResult ||
         type == TIETemporaryLayer_GradualFilter || type == TIETemporaryLayer_FillAndStroke;
}

bool TIEIsFloatingTemporaryLayer(int type) {
  return type == TIETemporaryLayer_FloatingImage || type == TIETemporaryLayer_FloatingText ||
         type == TIETemporaryLayer_FloatingSymbol;
}

CTIELayer_Background::CTIELayer_Background(ITIEDocumentEvents* document, CTIEMemoryManager* memoryManager,
                                           CTIETileManager* tileManager, CTIETemporaryLayer* const* temporaryLayer)
    : CTIEReferenceable(L"TIE\\TIELayer_Background", 0),
      CTIELayerBase(document, memoryManager, tileManager),
      temporary_(temporaryLayer) {}

CTIELayer_Background::~CTIELayer_Background() { ReleaseCombined(); }

void CTIELayer_Background::ReleaseCombined() {
  if (blender_) blender_->Release();
  if (combined_image_) combined_image_->Release();
  if (combined_alpha_) combined_alpha_->Release();
  blender_ = nullptr;
  combined_image_ = nullptr;
  combined_alpha_ = nullptr;
}

uint64_t CTIELayer_Background::GetMemorySize() {
  CTIETemporaryLayer* layer = temporary_ ? *temporary_ : nullptr;
  return (pImage ? pImage->GetMemorySize() : 0) + (pAlpha ? pAlpha->GetMemorySize() : 0) +
         (layer ? static_cast<uint64_t>(layer->GetMemorySize()) : 0);
}

HRESULT CTIELayer_Background::PrepareForBlend(POINT selectionPosition, ITIEAlpha* selection, int* sublayers) {
  if (sublayers) *sublayers = 1;
  CTIETemporaryLayer* layer = temporary_ ? *temporary_ : nullptr;
  const bool painting = layer && TIEIsPaintingTemporaryLayer(layer->GetType()) && pImage;
  // A background replaced by other objects (a new size or type) needs a blender over those.
  if (!painting || blended_from_image_ != pImage || blended_from_alpha_ != pAlpha) ReleaseCombined();
  if (!painting) return S_OK;
  const int outputs_new = !combined_image_ && !combined_alpha_;
  if (!combined_image_) pImage->QueryCopy(&combined_image_, 1, L"TIE\\TIELayer_Background", 64);
  if (!combined_alpha_ && pAlpha) pAlpha->QueryCopy(&combined_alpha_, 1, L"TIE\\TIELayer_Background", 69);
  if (!combined_image_ || (pAlpha && !combined_alpha_)) {
    ReleaseCombined();  // the content shows the plain background
    return E_OUTOFMEMORY;
  }
  if (!blender_) {
    blender_ = new (std::nothrow) CTIETemporaryLayerBlender(combined_image_, combined_alpha_, pImage, pAlpha);
    blended_from_image_ = pImage;
    blended_from_alpha_ = pAlpha;
  }
  if (!blender_) {
    ReleaseCombined();
    return E_OUTOFMEMORY;
  }
  const HRESULT status =
      blender_->Blend(outputs_new, RECT{0, 0, size_.cx - 1, size_.cy - 1}, layer, selectionPosition, selection);
  if (combined_alpha_) combined_alpha_->ShareUniformTiles();
  return status;
}

HRESULT CTIELayer_Background::FillContentSublayer(STIEBlendSublayer* sublayer) {
  ITIEImage* image = ContentImage();
  ITIEAlpha* alpha = ContentAlpha();
  *sublayer = STIEBlendSublayer{1, position_.x, position_.y, size_.cx, size_.cy, opacity_, mode_, image, alpha, 0,
                                0, 0};
  if (image) image->AddRef();
  if (alpha) alpha->AddRef();
  return S_OK;
}

// ---- CTIELayer_Floating ----

CTIELayer_Floating::CTIELayer_Floating(ITIEDocumentEvents* document, CTIEMemoryManager* memoryManager,
                                       CTIETileManager* tileManager, CTIETemporaryLayer* const* temporaryLayer)
    : CTIEReferenceable(L"TIE\\TIELayer_Floating", 0),
      CTIELayerBase(document, memoryManager, tileManager),
      temporary_(temporaryLayer) {}

CTIETemporaryLayer* CTIELayer_Floating::FloatingLayer() const {
  CTIETemporaryLayer* layer = temporary_ ? *temporary_ : nullptr;
  return layer && TIEIsFloatingTemporaryLayer(layer->GetType()) ? layer : nullptr;
}

HRESULT CTIELayer_Floating::PrepareForBlend(POINT, ITIEAlpha*, int* sublayers) {
  STIELayer_EffectsInfo effects{};
  GetEffectsInfo(effects);
  if (sublayers) *sublayers = !FloatingLayer() ? 0 : effects.bEnabled ? 2 : 1;
  return S_OK;
}

HRESULT CTIELayer_Floating::FillContentSublayer(STIEBlendSublayer* sublayer) {
  *sublayer = STIEBlendSublayer{};
  CTIETemporaryLayer* layer = FloatingLayer();
  if (!layer) return S_OK;
  STIETemporaryBlendSource source;
  const HRESULT status = layer->GetBlendSource(source);
  if (source.pStrokeMask) source.pStrokeMask->Release();
  *sublayer = STIEBlendSublayer{source.state.bActive, source.state.position.x, source.state.position.y,
                                source.state.size.cx, source.state.size.cy, source.state.fOpacity,
                                source.state.eBlendMode, source.pImage, source.pAlpha, 0, 1, 1};
  return status;
}
