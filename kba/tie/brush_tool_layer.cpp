// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/brush_tool_layer.h"

#include <algorithm>
#include <new>

#include "kba/tie/document.h"
#include "kba/tie/heal.h"
#include "kba/tie/retouch_filters.h"
#include "kba/tie/tone_filters.h"

namespace {

constexpr const wchar_t* kName = L"TIE\\TIETemporaryLayer_BrushTool";

// The tone filter that the tone kind's first parameter chooses, over the background copy.
CTIEFilterSimpleBase* NewToneFilter(STIEManagers managers, ITIETiled* background, const STIEBrushToolConfig& config) {
  switch (config.nParameter1) {
    case 0: return new (std::nothrow) CTIEFilter_Brightness(managers, background, config.nParameter2);
    case 1: return new (std::nothrow) CTIEFilter_Gamma(managers, background, config.nParameter2);
    case 2: return new (std::nothrow) CTIEFilter_Contrast(managers, background, config.nParameter2);
    case 3: return new (std::nothrow) CTIEFilter_Saturation(managers, background, config.nParameter2);
    case 4: return new (std::nothrow) CTIEFilter_SmoothSharpen(managers, background, 0);
    default: return nullptr;
  }
}

// The filter that shows what a smoothing, tone or red-eye stroke would put down; null when it
// cannot be made.
ITIETiled* NewBrushFilter(STIEManagers managers, ITIETiled* background, const STIEBrushToolConfig& config) {
  CTIEFilterSimpleBase* filter = nullptr;
  switch (config.nKind) {
    case TIEBrushTool_SmoothSharpen:
      filter = new (std::nothrow) CTIEFilter_SmoothSharpen(managers, background, config.nParameter1);
      break;
    case TIEBrushTool_Tone:
      filter = NewToneFilter(managers, background, config);
      break;
    case TIEBrushTool_RedEye:
      filter = new (std::nothrow) CTIEFilter_RER(managers, background, config.nParameter1, config.nParameter2,
                                                 config.nParameter3, config.nParameter4);
      break;
    default:
      break;
  }
  if (filter && !filter->GetWidth()) {  // its storage could not be made
    filter->Release();
    return nullptr;
  }
  return filter;
}

}  // namespace

CTIETemporaryLayer_BrushTool::CTIETemporaryLayer_BrushTool(CTIEDocument* document)
    : CTIETemporaryLayer_ImageAndAlpha(document, kName, 0) {}

CTIETemporaryLayer_BrushTool::~CTIETemporaryLayer_BrushTool() { ReleaseAll(); }

void CTIETemporaryLayer_BrushTool::ReleaseAll() {
  ReleasePixels();
  if (drawer_) drawer_->Release();
  if (stroke_) stroke_->Release();
  drawer_ = nullptr;
  stroke_ = nullptr;
  state_.bActive = 0;
}

HRESULT CTIETemporaryLayer_BrushTool::Init(const STIEBrushToolConfig& config) {
  ReleaseAll();
  config_ = config;
  SIZE size{};
  Document()->Document_GetSize(size);
  Document()->Document_QueryBrushDrawer(&drawer_);
  state_.nComposition = TIEComposition_Over;
  TIEImageBufferType image_type, alpha_type;
  WorkingTypes(image_type, alpha_type);
  switch (config.nKind) {
    case TIEBrushTool_Color: {
      CTIEImage* image = NewImage(size, image_type, kName, 1);
      if (!image) return E_OUTOFMEMORY;
      image_ = image;
      FillAllTiles(image_, STIEColor(static_cast<COLORREF>(config.nParameter1), uint8_t{255}));
      state_.eBlendMode = static_cast<ETIEImageBlendMode>(config.nParameter2);
      break;
    }
    case TIEBrushTool_Clone:
    case TIEBrushTool_Healing: {
      ITIEImage* image = nullptr;
      if (const HRESULT status = Document()->Background_QueryCopy(&image, &alpha_, 1); FAILED(status)) return status;
      image_ = image;
      state_.position = POINT{-config.nParameter1, -config.nParameter2};
      state_.eBlendMode = static_cast<ETIEImageBlendMode>(config.nParameter3);
      break;
    }
    case TIEBrushTool_SmoothSharpen:
    case TIEBrushTool_Tone:
    case TIEBrushTool_RedEye: {
      ITIEImage* background = nullptr;
      if (const HRESULT status = Document()->Background_QueryCopy(&background, &alpha_, 1); FAILED(status)) {
        return status;
      }
      image_ = NewBrushFilter(STIEManagers{nullptr, GetTileManager()}, background, config);
      background->Release();  // the filter holds its own reference
      if (!image_) return config.nKind == TIEBrushTool_RedEye ? E_INVALIDARG : E_OUTOFMEMORY;
      break;
    }
    case TIEBrushTool_Eraser:
      image_ = NewImage(size, image_type, kName, 2);
      alpha_ = NewAlpha(size, alpha_type, kName, 3);
      if (!image_ || !alpha_) return E_OUTOFMEMORY;
      state_.nComposition = TIEComposition_Replace;
      break;
    default:
      return S_OK;  // an inactive layer that shows nothing
  }
  state_.size = SIZE{image_->GetWidth(), image_->GetHeight()};
  stroke_ = NewAlpha(state_.size, alpha_type, kName, 4);
  if (!stroke_) return E_OUTOFMEMORY;
  state_.bActive = 1;
  return S_OK;
}

HRESULT CTIETemporaryLayer_BrushTool::GetBlendSource(STIETemporaryBlendSource& source) {
  const HRESULT status = CTIETemporaryLayer_ImageAndAlpha::GetBlendSource(source);
  if (source.state.bActive && stroke_) {
    source.pStrokeMask = stroke_;
    stroke_->AddRef();
  }
  return status;
}

HRESULT CTIETemporaryLayer_BrushTool::DrawCirclesIntoAlpha(ETIEBrushShape shape,
                                                           const STIEBrushDrawer_DrawCircles_Circle* circles,
                                                           int count, int capped) {
  if (!circles) return E_INVALIDARG;
  if (count <= 0) return S_OK;
  if (!stroke_ || !drawer_) return S_OK;  // an inactive layer draws nothing
  CTIEDocument* document = Document();
  document->Document_BeginUpdate();
  const int mode = capped ? TIEBrushMode_RaiseCapped
                   : circles[0].cap == 1.0f ? TIEBrushMode_AddStroke
                                            : TIEBrushMode_AddCapped;
  ITIEAlpha* copy = nullptr;
  if (SUCCEEDED(stroke_->QueryCopy(&copy, 1, kName, 5))) {
    for (int i = 0; i < count; ++i) {
      const STIEBrushDrawer_DrawCircles_Circle& c = circles[i];
      const RECT square{c.left - state_.position.x, c.top - state_.position.y, c.right - state_.position.x,
                        c.bottom - state_.position.y};
      if (FAILED(drawer_->DrawCircle(copy, shape, square, c.strength, c.cap, 1.0f, c.softness, 1, mode))) continue;
      const RECT dab{c.left, c.top, c.right, c.bottom};
      document->Document_Layers_MarkRectUpdated(&dab, 0);
    }
    stroke_->Replace(copy, 1);
    copy->Release();
    document->Document_Layers_MarkRectUpdated(nullptr, 0);
  }
  document->Document_EndUpdate();
  return S_OK;
}

HRESULT CTIETemporaryLayer_BrushTool::PrepareCommit() {
  if (config_.nKind != TIEBrushTool_Healing || !state_.bActive) return S_OK;
  return Heal();
}

HRESULT CTIETemporaryLayer_BrushTool::Heal() {
  SIZE document{};
  Document()->Document_GetSize(document);
  const POINT p = state_.position;
  const SIZE size = state_.size;
  // The stroke's tiles that lie in the document and hold anything.
  const int first_x = std::max<LONG>(0, -p.x) / kTIETileSide;
  const int last_x = (size.cx - 1 - std::max<LONG>(0, p.x)) / kTIETileSide;
  const int first_y = std::max<LONG>(0, -p.y) / kTIETileSide;
  const int last_y = (size.cy - 1 - std::max<LONG>(0, p.y)) / kTIETileSide;
  RECT box{last_x + 1, last_y + 1, -1, -1};
  for (int ty = first_y; ty <= last_y; ++ty) {
    for (int tx = first_x; tx <= last_x; ++tx) {
      int index = -1;
      if (stroke_->GetTileStorageIndex(tx, ty, &index) && index == TIEStorage_Zero) continue;
      box = RECT{std::min<LONG>(box.left, tx), std::min<LONG>(box.top, ty), std::max<LONG>(box.right, tx),
                 std::max<LONG>(box.bottom, ty)};
    }
  }
  if (box.right < box.left) return S_OK;
  RECT layer{box.left * kTIETileSide, box.top * kTIETileSide, box.right * kTIETileSide + 63,
             box.bottom * kTIETileSide + 63};
  RECT doc{layer.left + p.x, layer.top + p.y, layer.right + p.x, layer.bottom + p.y};
  const RECT clipped{std::max<LONG>(doc.left, 0), std::max<LONG>(doc.top, 0),
                     std::min<LONG>(doc.right, document.cx - 1), std::min<LONG>(doc.bottom, document.cy - 1)};
  layer = RECT{layer.left + clipped.left - doc.left, layer.top + clipped.top - doc.top,
               layer.right + clipped.right - doc.right, layer.bottom + clipped.bottom - doc.bottom};
  doc = clipped;
  if (doc.right < doc.left || doc.bottom < doc.top) return S_OK;
  const TIEImageBufferType type = image_->GetBufferType();
  STIEImageDataBufferEx destination, destination_alpha, source, mask;
  HRESULT status = destination.InitFromTiled_ReplicateBorder(image_, doc, type);
  if (SUCCEEDED(status) && alpha_) {
    status = destination_alpha.InitFromTiled_ReplicateBorder(alpha_, doc, TIEImageBufferType_Gray8);
  }
  if (SUCCEEDED(status)) status = source.InitFromTiled_ReplicateBorder(image_, layer, type);
  if (SUCCEEDED(status)) status = mask.InitFromTiled_ReplicateBorder(stroke_, layer, TIEImageBufferType_Gray8);
  if (SUCCEEDED(status)) {
    // The healed pixels replace the source buffer, which the heal reads before it writes them.
    TIEHeal(&source, &destination, alpha_ ? &destination_alpha : nullptr, &source, &mask);
    status = source.CopyToTiled(image_);
  }
  for (STIEImageDataBufferEx* buffer : {&destination, &destination_alpha, &source, &mask}) {
    buffer->FreeBuffer();
  }
  return status;
}
