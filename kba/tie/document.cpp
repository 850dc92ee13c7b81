// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/document.h"

#include <algorithm>
#include <new>
#include <vector>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/memory_manager.h"
#include "kba/tie/tile_manager.h"
#include "kba/runtime/benchmark_table.h"
#include "platform/com/hresult.h"

namespace {

constexpr const wchar_t* kName = L"TIE\\TIEDocument";

TIEImageBufferType OneChannelOf(TIEImageBufferType type) {
  return static_cast<TIEImageBufferType>((type & 0xFF00u) | 1u);
}

template <typename T>
void ReleaseAndClear(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// Clips a rectangle to (0, 0)-(width − 1, height − 1); false when it lies outside.
bool ClipTo(RECT& rect, int width, int height) {
  rect.left = std::max<LONG>(rect.left, 0);
  rect.top = std::max<LONG>(rect.top, 0);
  if (rect.left >= width || rect.top >= height || rect.right < 0 || rect.bottom < 0) return false;
  rect.right = std::min<LONG>(rect.right, width - 1);
  rect.bottom = std::min<LONG>(rect.bottom, height - 1);
  return true;
}

// The blended type for a document type from the display types (0 when none suits).
TIEImageBufferType ChooseBlended(TIEImageBufferType type, const CTIEImageBufferTypes& display) {
  const uint32_t c = type & 0xFFu, d = type & 0xFF00u;
  const auto as = [](uint32_t value) { return static_cast<TIEImageBufferType>(value); };
  std::vector<TIEImageBufferType> candidates;
  if (type != TIEImageBufferType_None) candidates.push_back(type);
  const uint32_t four = c == 3 ? 4 : c, three = c == 4 ? 3 : c;
  if (d == 0x800) candidates.insert(candidates.end(), {as(c | 0x1000), as(four | 0x2000)});
  if (d == 0x1000) candidates.insert(candidates.end(), {as(four | 0x2000), as(three | 0x800)});
  if (d == 0x2000) candidates.insert(candidates.end(), {as(three | 0x1000), as(three | 0x800)});
  if (c == 1) candidates.push_back(as(d == 0x2000 ? d | 4 : d | 3));
  if (c == 3 || c == 4) candidates.push_back(as(d | 1));
  if (d == 0x1000) candidates.push_back(TIEImageBufferType_BGR8);
  for (const TIEImageBufferType candidate : candidates) {
    if (display[candidate]) return candidate;
  }
  return TIEImageBufferType_None;
}

}  // namespace

// ---- Life ----

CTIEDocument* CTIEDocument::New(const wchar_t* swapFolder, const wchar_t* debugName, int tag) {
  CTIEMemoryManager* memory = CTIEMemoryManager::Create(swapFolder, L"TIE\\TIEMemoryManager", 502);
  if (!memory) return nullptr;
  auto* document = new (std::nothrow) CTIEDocument(memory, debugName, tag);
  memory->Release();
  if (document && (!document->GetTileManager() || !document->background_ || !document->floating_)) {
    document->Release();
    return nullptr;
  }
  return document;
}

CTIEDocument::CTIEDocument(CTIEMemoryManager* memoryManager, const wchar_t* debugName, int tag)
    : CTIEReferenceable(debugName, tag),
      CTIEObjectWMM(memoryManager),
      CTIEObjectWTM(STIEManagers{memoryManager, nullptr}) {
  background_ = new (std::nothrow) CTIELayer_Background(this, memoryManager, GetTileManager(), &temporary_layer_);
  floating_ = new (std::nothrow) CTIELayer_Floating(this, memoryManager, GetTileManager(), &temporary_layer_);
  display_types_ += TIEImageBufferType_BGR8;
  display_types_ += TIEImageBufferType_Gray8;
}

CTIEDocument::~CTIEDocument() {
  Document_Close();
  ReleaseColourImage();
  ReleaseAndClear(background_);
  ReleaseAndClear(floating_);
  ReleaseAndClear(layer_tiles_);
  ReleaseAndClear(selection_tiles_);
}

HRESULT CTIEDocument::Document_Close() {
  std::lock_guard guard(lock_);
  _ReleaseBackground();
  _ReleaseSelection();
  _ReleaseTemporaryLayer();
  _ReleaseBlended();
  ReleaseAndClear(zoomer_);
  _ReleaseZoomed();
  ReleaseAndClear(brush_drawer_);
  RaiseCallback(TIECallback_Closed, nullptr);
  return S_OK;
}

SIZE CTIEDocument::Size() {
  SIZE size{};
  if (background_) background_->GetSize(size);
  return size;
}

HRESULT CTIEDocument::Document_GetSize(SIZE& size) {
  std::lock_guard guard(lock_);
  size = Size();
  return S_OK;
}

HRESULT CTIEDocument::Document_GetType(TIEImageBufferType& type, int& hasAlpha) {
  std::lock_guard guard(lock_);
  type = type_;
  hasAlpha = alpha_type_ != TIEImageBufferType_None;
  return S_OK;
}

HRESULT CTIEDocument::Document_SetCallback(TIEDocumentCallback callback, void* userData) {
  std::lock_guard guard(lock_);
  callback_ = callback;
  user_data_ = userData;
  return S_OK;
}

void CTIEDocument::RaiseCallback(ETIECallbackReason reason, void* data) {
  if (callback_) callback_(reason, data, user_data_);
}

HRESULT CTIEDocument::Document_SetSize(SIZE size) {
  std::lock_guard guard(lock_);
  if (size.cx < 1 || size.cy < 1) return E_INVALIDARG;
  const SIZE current = Size();
  if (current.cx == size.cx && current.cy == size.cy) return S_OK;
  _ReleaseBackground();
  _ReleaseSelection();
  _ReleaseTemporaryLayer();
  _ReleaseBlended();
  _ReleaseZoomed();
  background_->SetSize(size);
  STIESizeChange change{size, SIZE{0, 0}};
  RaiseCallback(TIECallback_SizeChanged, &change);
  zoom_size_ = SIZE{std::min(change.zoom.cx, size.cx), std::min(change.zoom.cy, size.cy)};
  _CreateAll();
  return S_OK;
}

HRESULT CTIEDocument::Document_SetType(TIEImageBufferType type, int withAlpha) {
  std::lock_guard guard(lock_);
  if (static_cast<int32_t>(type) <= 0) return E_INVALIDARG;
  if (type == type_ && (withAlpha != 0) == (alpha_type_ != TIEImageBufferType_None)) return S_OK;
  _ReleaseBackground();
  type_ = type;
  alpha_type_ = withAlpha ? OneChannelOf(type) : TIEImageBufferType_None;
  _ChooseBlendedTypes();
  _CreateAll();
  return S_OK;
}

HRESULT CTIEDocument::Document_ConvertToType(TIEImageBufferType type, int withAlpha) {
  {
    std::lock_guard guard(lock_);
    if (type == type_ && (withAlpha != 0) == (alpha_type_ != TIEImageBufferType_None)) return S_OK;
  }
  Document_BeginUpdate();
  ITIEImage* image = nullptr;
  ITIEAlpha* alpha = nullptr;
  HRESULT status = Background_QueryCopy(&image, &alpha, 1);
  if (SUCCEEDED(status)) status = image->ConvertToType(type);
  if (!withAlpha) ReleaseAndClear(alpha);
  if (SUCCEEDED(status) && alpha) status = alpha->ConvertToType(OneChannelOf(type));
  if (SUCCEEDED(status)) {
    std::lock_guard guard(lock_);
    _ReleaseBackground();
    type_ = type;
    alpha_type_ = withAlpha ? OneChannelOf(type) : TIEImageBufferType_None;
    status = Background_Replace(image, alpha);
    _ChooseBlendedTypes();
    _CreateAll();
  }
  ReleaseAndClear(image);
  ReleaseAndClear(alpha);
  Document_EndUpdate();
  return status;
}

HRESULT CTIEDocument::Document_SetDisplayTypes(const CTIEImageBufferTypes& types) {
  std::lock_guard guard(lock_);
  if (types == display_types_) return S_OK;
  display_types_ = types;
  const HRESULT status = _ChooseBlendedTypes();
  _CreateAll();
  return status;
}

int64_t CTIEDocument::Document_EstimateUndoBytes() {
  std::lock_guard guard(lock_);
  STIEMemoryStatistics statistics{};
  MemoryManager()->GetStatistics(statistics);
  int64_t bytes = statistics.mappingBytes;
  for (ITIETiled* object : std::initializer_list<ITIETiled*>{
           background_->pImage, background_->pAlpha, selection_, blended_image_, blended_alpha_, blended_mask_,
           zoomed_image_, zoomed_alpha_}) {
    if (object) bytes -= static_cast<int64_t>(object->GetMemorySize());
  }
  return bytes;
}

// ---- Lazy creation ----

HRESULT CTIEDocument::_CreateAll() {
  std::lock_guard guard(lock_);
  HRESULT status = _CreateLayerImages();
  if (SUCCEEDED(status)) status = _CreateSelection();
  if (SUCCEEDED(status)) status = _CreateBlended();
  if (SUCCEEDED(status)) status = _CreateZoomed();
  return status;
}

HRESULT CTIEDocument::_CreateLayerImages() {
  std::lock_guard guard(lock_);
  const SIZE size = Size();
  if (size.cx <= 0 || size.cy <= 0 || type_ == TIEImageBufferType_None) return E_UNEXPECTED;
  if (alpha_type_ == TIEImageBufferType_None) ReleaseAndClear(background_->pAlpha);
  if (!layer_tiles_) {
    layer_tiles_ = new (std::nothrow) CTIETileManager(MemoryManager(), GetTileManager()->SparseTileManager(), kName, 1);
  }
  if (!layer_tiles_) return E_OUTOFMEMORY;
  const STIEManagers managers{nullptr, layer_tiles_};
  if (!background_->pImage) {
    auto* image = new (std::nothrow) CTIEImage(managers, size.cx, size.cy, type_, kName, 2);
    if (!image || !image->GetWidth()) {
      ReleaseAndClear(image);
      return E_OUTOFMEMORY;
    }
    background_->pImage = image;
  }
  if (alpha_type_ != TIEImageBufferType_None && !background_->pAlpha) {
    auto* alpha = new (std::nothrow) CTIEAlpha(managers, size.cx, size.cy, alpha_type_, kName, 3);
    if (!alpha || !alpha->GetWidth()) {
      ReleaseAndClear(alpha);
      return E_OUTOFMEMORY;
    }
    alpha->AssignAllTilesStorage(TIEStorage_Full);
    background_->pAlpha = alpha;
  }
  if (!brush_drawer_) brush_drawer_ = new (std::nothrow) CTIEBrushDrawer();
  return brush_drawer_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT CTIEDocument::Document_QueryBrushDrawer(CTIEBrushDrawer** drawer) {
  std::lock_guard guard(lock_);
  if (!drawer) return E_INVALIDARG;
  *drawer = brush_drawer_;
  if (!brush_drawer_) return E_UNEXPECTED;
  brush_drawer_->AddRef();
  return S_OK;
}

HRESULT CTIEDocument::_CreateSelection() {
  std::lock_guard guard(lock_);
  const SIZE size = Size();
  if (size.cx <= 0 || size.cy <= 0) return E_UNEXPECTED;
  if (!selection_tiles_) {
    selection_tiles_ =
        new (std::nothrow) CTIETileManager(MemoryManager(), GetTileManager()->SparseTileManager(), kName, 4);
  }
  if (!selection_tiles_) return E_OUTOFMEMORY;
  if (!selection_) {
    selection_ = new (std::nothrow)
        CTIEAlpha(STIEManagers{nullptr, selection_tiles_}, size.cx, size.cy, TIEImageBufferType_Gray8, kName, 5);
    if (selection_ && !selection_->GetWidth()) ReleaseAndClear(selection_);
  }
  if (!selection_) return E_OUTOFMEMORY;
  return selection_->TrySetFakingFullyOpaque();
}

HRESULT CTIEDocument::_CreateBlended() {
  std::lock_guard guard(lock_);
  const SIZE size = Size();
  if (size.cx <= 0 || size.cy <= 0 || blended_type_ == TIEImageBufferType_None) return E_UNEXPECTED;
  CTIESparseTileManager* sparse = GetTileManager()->SparseTileManager();
  if (!blended_image_) {
    blended_image_ = CTIELinearBuffer::New(MemoryManager(), sparse, size.cx, size.cy, blended_type_, true, kName, 6);
    // The first display pass blends the whole document into it: its pages are made ready
    // while the layers are still being filled.
    if (blended_image_) blended_image_->PreparePagesInBackground();
  }
  if (blended_alpha_type_ != TIEImageBufferType_None && !blended_alpha_) {
    blended_alpha_ =
        CTIELinearBuffer::New(MemoryManager(), sparse, size.cx, size.cy, blended_alpha_type_, true, kName, 7);
  }
  if (!blended_mask_) {
    blended_mask_ = CTIELinearBuffer::New(MemoryManager(), sparse, size.cx, size.cy, blended_mask_type_, true, kName, 8);
  }
  if (!blended_image_ || !blended_mask_ || (blended_alpha_type_ != TIEImageBufferType_None && !blended_alpha_)) {
    return E_OUTOFMEMORY;
  }
  if (!blender_) blender_ = new (std::nothrow) CTIEDocumentBlender(blended_image_, blended_alpha_, blended_mask_, 0);
  return blender_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT CTIEDocument::_CreateZoomed() {
  std::lock_guard guard(lock_);
  const SIZE size = Size();
  if (size.cx <= 0 || size.cy <= 0 || zoom_size_.cx <= 0 || zoom_size_.cy <= 0 ||
      blended_type_ == TIEImageBufferType_None) {
    return E_UNEXPECTED;
  }
  const STIEManagers managers{nullptr, GetTileManager()};
  bool created = false;
  if (!zoomed_image_) {
    zoomed_image_ = new (std::nothrow) CTIEImage(managers, zoom_size_.cx, zoom_size_.cy, blended_type_, kName, 9);
    if (!zoomed_image_ || !zoomed_image_->GetWidth()) {
      ReleaseAndClear(zoomed_image_);
      return S_OK;
    }
    created = true;
  }
  if (blended_alpha_type_ != TIEImageBufferType_None && !zoomed_alpha_) {
    zoomed_alpha_ =
        new (std::nothrow) CTIEAlpha(managers, zoom_size_.cx, zoom_size_.cy, blended_alpha_type_, kName, 10);
    if (!zoomed_alpha_ || !zoomed_alpha_->GetWidth()) {
      ReleaseAndClear(zoomed_alpha_);
      return S_OK;
    }
  }
  if (created) {
    STIESizeChange sizes{size, zoom_size_};
    RaiseCallback(TIECallback_ZoomedCreated, &sizes);
  }
  if (!zoomer_) zoomer_ = new (std::nothrow) CTIEZoomerA(MemoryManager());
  return S_OK;
}

void CTIEDocument::_ReleaseBackground() {
  std::lock_guard guard(lock_);
  ReleaseAndClear(background_->pImage);
  ReleaseAndClear(background_->pAlpha);
}

void CTIEDocument::_ReleaseTemporaryLayer() {
  std::lock_guard guard(lock_);
  ReleaseAndClear(temporary_layer_);
}

void CTIEDocument::_ReleaseSelection() {
  std::lock_guard guard(lock_);
  ReleaseAndClear(selection_);
  ReleaseAndClear(selection_copy_);
}

void CTIEDocument::_ReleaseBlended() {
  std::lock_guard guard(lock_);
  ReleaseAndClear(blended_image_);
  ReleaseAndClear(blended_alpha_);
  ReleaseAndClear(blended_mask_);
  ReleaseAndClear(blender_);
}

void CTIEDocument::_ReleaseZoomed() {
  std::lock_guard guard(lock_);
  ReleaseAndClear(zoomed_image_);
  ReleaseAndClear(zoomed_alpha_);
}

HRESULT CTIEDocument::_ChooseBlendedTypes() {
  std::lock_guard guard(lock_);
  const TIEImageBufferType blended = ChooseBlended(type_, display_types_);
  const TIEImageBufferType alpha =
      alpha_type_ == TIEImageBufferType_None || blended == TIEImageBufferType_None ? TIEImageBufferType_None
                                                                                   : OneChannelOf(blended);
  if (blended == blended_type_ && alpha == blended_alpha_type_) {
    return blended == TIEImageBufferType_None ? E_FAIL : S_FALSE;
  }
  _ReleaseBlended();
  _ReleaseZoomed();
  blended_type_ = blended;
  blended_alpha_type_ = alpha;
  blended_mask_type_ = blended == TIEImageBufferType_None ? TIEImageBufferType_None : OneChannelOf(blended);
  return blended == TIEImageBufferType_None ? E_FAIL : S_OK;
}

bool CTIEDocument::_IsSelectionAligned() const {
  return selection_origin_.x % kTIETileSide == 0 && selection_origin_.y % kTIETileSide == 0;
}

CTIEAlpha* CTIEDocument::ActiveSelection() {
  return selection_ && !selection_->IsFakingFullyOpaque() ? selection_ : nullptr;
}

// ---- Update bracket and pipeline ----

HRESULT CTIEDocument::Document_BeginUpdate() {
  std::lock_guard guard(lock_);
  ++updates_;
  return S_OK;
}

void CTIEDocument::Collect(const RECT* rect, bool& collected, bool& whole, RECT& union_rect) {
  if (!rect || whole) {
    whole = true;
    collected = false;
    return;
  }
  const bool empty = union_rect.left == 0 && union_rect.top == 0 && union_rect.right == 0 && union_rect.bottom == 0;
  if (!collected || empty) {
    union_rect = *rect;
  } else {
    union_rect = RECT{std::min(union_rect.left, rect->left), std::min(union_rect.top, rect->top),
                      std::max(union_rect.right, rect->right), std::max(union_rect.bottom, rect->bottom)};
  }
  collected = true;
}

HRESULT CTIEDocument::Document_EndUpdate() {
  std::lock_guard guard(lock_);
  if (--updates_ != 0) return S_OK;
  const bool layers = layers_collected_, layers_whole = layers_whole_;
  const RECT layers_rect = layers_rect_;
  layers_collected_ = layers_whole_ = false;
  layers_rect_ = RECT{};
  if (layers) Document_Layers_MarkRectUpdated(&layers_rect, 0);
  if (layers_whole) Document_Layers_MarkRectUpdated(nullptr, 0);
  const bool selection = selection_collected_, selection_whole = selection_whole_;
  const RECT selection_rect = selection_rect_;
  selection_collected_ = selection_whole_ = false;
  selection_rect_ = RECT{};
  if (selection) Document_Selection_MarkRectUpdated(&selection_rect);
  if (selection_whole) Document_Selection_MarkRectUpdated(nullptr);
  return S_OK;
}

HRESULT CTIEDocument::Document_Layers_MarkRectUpdated(const RECT* rect, int now) {
  if (!now && updates_ > 0) {
    Collect(rect, layers_collected_, layers_whole_, layers_rect_);
    return S_OK;
  }
  const SIZE size = Size();
  if (size.cx < 1 || size.cy < 1 || zoom_size_.cx < 1 || zoom_size_.cy < 1) return E_UNEXPECTED;
  RECT clipped = rect ? *rect : RECT{0, 0, size.cx - 1, size.cy - 1};
  if (!ClipTo(clipped, size.cx, size.cy)) return S_OK;
  RECT zoomed = clipped;
  ScaleRectBetweenSizes(size, zoom_size_, zoomed);
  if (!ClipTo(zoomed, zoom_size_.cx, zoom_size_.cy)) return S_OK;
  STIELayersUpdating updating{zoomed, 0, zoomed};
  RaiseCallback(TIECallback_LayersUpdating, &updating);
  _UpdateBlended(clipped);
  _UpdateZoomed(zoomed);
  RECT updated = zoomed;
  RaiseCallback(TIECallback_LayersUpdated, &updated);
  return S_OK;
}

HRESULT CTIEDocument::Document_Selection_MarkRectUpdated(const RECT* rect) {
  if (updates_ > 0) {
    Collect(rect, selection_collected_, selection_whole_, selection_rect_);
    return S_OK;
  }
  if (!selection_) return E_UNEXPECTED;
  const int width = selection_->GetWidth(), height = selection_->GetHeight();
  if (width < 1 || height < 1 || zoom_size_.cx < 1 || zoom_size_.cy < 1) return E_UNEXPECTED;
  const POINT origin = selection_origin_;
  RECT clipped = rect ? RECT{rect->left - origin.x, rect->top - origin.y, rect->right - origin.x,
                             rect->bottom - origin.y}
                      : RECT{0, 0, width - 1, height - 1};
  if (!ClipTo(clipped, width, height)) return S_OK;
  RECT zoomed{clipped.left + origin.x, clipped.top + origin.y, clipped.right + origin.x, clipped.bottom + origin.y};
  ScaleRectBetweenSizes(Size(), zoom_size_, zoomed);
  RaiseCallback(TIECallback_SelectionUpdated, &zoomed);
  return S_OK;
}

HRESULT CTIEDocument::_UpdateBlended(const RECT& rect) {
  const KbaBenchmarkScope timing(L"CTIEDocument::_UpdateBlended");
  std::lock_guard render(render_lock_);
  const SIZE size = Size();
  if (size.cx == 0 || size.cy == 0) return E_UNEXPECTED;
  if (!blender_) return S_OK;
  ITIEBlendableLayer* layers[2] = {background_, floating_};
  blender_->Blend(rect, layers, 2, &selection_origin_, selection_, -1, this);
  return S_OK;
}

HRESULT CTIEDocument::_UpdateZoomed(const RECT& zoomedRect) {
  std::lock_guard render(render_lock_);
  if (zoom_size_.cx == 0 || zoom_size_.cy == 0) return E_UNEXPECTED;
  RECT tiles;
  if (!TIETilesUnder(zoomedRect, zoom_size_.cx, zoom_size_.cy, &tiles)) return S_OK;
  RECT source{tiles.left * kTIETileSide, tiles.top * kTIETileSide, tiles.right * kTIETileSide + 63,
              tiles.bottom * kTIETileSide + 63};
  const SIZE size = Size();
  ScaleRectBetweenSizes(zoom_size_, size, source);
  if (!blended_image_) {
    if (const HRESULT status = _UpdateBlended(source); FAILED(status)) return status;
  }
  if (!zoomer_ || !blended_image_ || !zoomed_image_) return S_OK;
  return zoomer_->Update(blended_image_, blended_alpha_, blended_mask_, selection_mode_, size, source, zoomed_image_,
                         zoomed_alpha_, zoom_size_, zoomedRect, interpolation_, this, &blowout_, &colour_);
}
