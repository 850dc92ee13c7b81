// SPDX-License-Identifier: GPL-3.0-or-later
// The document's selection: an 8-bit mask placed at an origin on the tile grid, edited by the
// selection tools and shown by the blender and the zoomer.
#include <algorithm>
#include <new>

#include "kba/tie/document.h"
#include "kba/runtime/benchmark_table.h"
#include "platform/com/hresult.h"

namespace {

constexpr const wchar_t* kName = L"TIE\\TIEDocument";

// Rounds toward minus infinity / plus infinity to a multiple of 64.
LONG FloorToTile(LONG v) {
  return v >= 0 ? v / kTIETileSide * kTIETileSide : -((-v + kTIETileSide - 1) / kTIETileSide) * kTIETileSide;
}
LONG CeilToTile(LONG v) { return -FloorToTile(-v); }

bool IsEmptyRect(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

RECT Union(const RECT& a, const RECT& b) {
  if (IsEmptyRect(a)) return b;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT MaskRect(ITIETiled* mask, POINT origin) {
  return RECT{origin.x, origin.y, origin.x + mask->GetWidth() - 1, origin.y + mask->GetHeight() - 1};
}

// The box (mask pixels) of the tiles that do not read as the uniform empty tile; false when
// every tile does.
bool ContentTiles(ITIETiled* mask, RECT* box) {
  const int width = mask->GetWidth(), height = mask->GetHeight();
  bool found = false;
  for (int ty = 0; ty < mask->GetTileCountY(); ++ty) {
    for (int tx = 0; tx < mask->GetTileCountX(); ++tx) {
      int index = -1;
      if (mask->GetTileStorageIndex(tx, ty, &index) && index == TIEStorage_Zero) continue;
      const RECT tile{tx * kTIETileSide, ty * kTIETileSide, std::min(tx * kTIETileSide + kTIETileSide, width - 1),
                      std::min(ty * kTIETileSide + kTIETileSide, height - 1)};
      *box = found ? Union(*box, tile) : tile;
      found = true;
    }
  }
  return found;
}

}  // namespace

CTIEAlpha* CTIEDocument::NewDocumentMask() {
  const SIZE size = Size();
  auto* mask = new (std::nothrow) CTIEAlpha(STIEManagers{nullptr, selection_->GetTileManager()}, size.cx, size.cy,
                                            selection_->GetBufferType(), kName, 5);
  if (mask && !mask->GetWidth()) {
    mask->Release();
    return nullptr;
  }
  return mask;
}

void CTIEDocument::AdoptSelection(CTIEAlpha* mask, POINT origin) {
  if (selection_) selection_->Release();
  if (selection_copy_) selection_copy_->Release();
  selection_copy_ = nullptr;
  selection_ = mask;
  selection_origin_ = origin;
}

HRESULT CTIEDocument::_AlignSelection() {
  std::lock_guard guard(lock_);
  if (!selection_) return E_UNEXPECTED;
  if (_IsSelectionAligned()) return S_OK;
  const POINT origin = selection_origin_;
  const RECT old = MaskRect(selection_, origin);
  const SIZE size = Size();
  RECT box{}, extent{0, 0, size.cx, size.cy};
  if (ContentTiles(selection_, &box)) {
    extent = RECT{std::min<LONG>(0, box.left + origin.x), std::min<LONG>(0, box.top + origin.y),
                  std::max<LONG>(size.cx, box.right + origin.x), std::max<LONG>(size.cy, box.bottom + origin.y)};
  }
  extent = RECT{FloorToTile(extent.left), FloorToTile(extent.top), CeilToTile(extent.right), CeilToTile(extent.bottom)};
  auto* mask = new (std::nothrow)
      CTIEAlpha(STIEManagers{nullptr, selection_->GetTileManager()}, extent.right - extent.left,
                extent.bottom - extent.top, selection_->GetBufferType(), kName, 5);
  if (!mask || !mask->GetWidth()) {
    if (mask) mask->Release();
    return E_OUTOFMEMORY;
  }
  if (const HRESULT status = mask->Replace(POINT{origin.x - extent.left, origin.y - extent.top}, selection_, 1);
      FAILED(status)) {
    mask->Release();
    return status;
  }
  AdoptSelection(mask, POINT{extent.left, extent.top});
  if (selection_option_ == 0) selection_->TrySetFakingFullyOpaque();
  const RECT now = MaskRect(selection_, selection_origin_);
  Document_Selection_MarkRectUpdated(&now);
  const RECT both = Union(old, now);
  Document_Layers_MarkRectUpdated(&both, 0);
  return S_OK;
}

HRESULT CTIEDocument::SelectionChanged(const RECT* rect) {
  if (!_IsSelectionAligned()) return Selection_Align();
  const RECT whole = MaskRect(selection_, selection_origin_);
  const RECT* changed = rect ? rect : &whole;
  Document_Selection_MarkRectUpdated(changed);
  Document_Layers_MarkRectUpdated(changed, 0);
  return S_OK;
}

HRESULT CTIEDocument::Selection_SetMode(ETIESelectionMode mode, int option) {
  std::lock_guard guard(lock_);
  if (mode == selection_mode_ && (option != 0) == (selection_option_ != 0)) return S_OK;
  selection_mode_ = mode;
  selection_option_ = option;
  if (!selection_) return S_OK;  // kept for the mask the document makes with its size
  if (option == 0) selection_->TrySetFakingFullyOpaque();
  const RECT rect = MaskRect(selection_, selection_origin_);
  Document_Layers_MarkRectUpdated(&rect, 0);
  return S_OK;
}

HRESULT CTIEDocument::Selection_SetPosition(POINT position) {
  const KbaBenchmarkScope timing(L"CTIEDocument::Selection_SetPosition");
  std::lock_guard guard(lock_);
  const POINT wanted{position.x - selection_offset_.x, position.y - selection_offset_.y};
  if (wanted.x == selection_origin_.x && wanted.y == selection_origin_.y) return S_OK;
  selection_origin_ = wanted;
  _AlignSelection();
  selection_offset_ = POINT{position.x - selection_origin_.x, position.y - selection_origin_.y};
  return S_OK;
}

HRESULT CTIEDocument::Selection_GetPosition(POINT& position) {
  position = POINT{selection_origin_.x + selection_offset_.x, selection_origin_.y + selection_offset_.y};
  return S_OK;
}

HRESULT CTIEDocument::Selection_Align() {
  std::lock_guard guard(lock_);
  if (!selection_) return E_UNEXPECTED;
  Document_BeginUpdate();
  const HRESULT status = _AlignSelection();
  selection_offset_ = POINT{0, 0};
  Document_EndUpdate();
  return status;
}

HRESULT CTIEDocument::Selection_Replace(ITIEAlpha* alpha, POINT origin) {
  std::lock_guard guard(lock_);
  if (!alpha) return E_INVALIDARG;
  if (!selection_) return E_UNEXPECTED;
  Document_BeginUpdate();
  const HRESULT status = selection_->Replace(alpha, 0);
  if (selection_copy_) selection_copy_->Release();
  selection_copy_ = nullptr;
  if (SUCCEEDED(status)) {
    const RECT old = MaskRect(selection_, selection_origin_);
    // The replacing mask lies at its origin: a sub-tile offset left by an earlier move would
    // shift it.
    selection_origin_ = origin;
    selection_offset_ = POINT{0, 0};
    if (_IsSelectionAligned()) {
      selection_->ShareUniformTiles();
      const RECT now = MaskRect(selection_, selection_origin_);
      Document_Selection_MarkRectUpdated(&now);
      const RECT both = Union(old, now);
      Document_Layers_MarkRectUpdated(&both, 0);
    } else {
      Selection_Align();
    }
  }
  Document_EndUpdate();
  return status;
}

HRESULT CTIEDocument::Selection_QueryCopy(ITIEAlpha** copy, POINT& origin) {
  std::lock_guard guard(lock_);
  if (!copy) return E_INVALIDARG;
  *copy = nullptr;
  if (!selection_) return E_UNEXPECTED;
  origin = selection_origin_;
  if (!selection_copy_) {
    if (const HRESULT status = selection_->QueryCopy(&selection_copy_, 1, kName, 12); FAILED(status)) return status;
  }
  selection_copy_->AddRef();
  *copy = selection_copy_;
  return S_OK;
}

HRESULT CTIEDocument::Selection_CopyToBuffer(STIEImageDataBufferEx* buffer) {
  std::lock_guard guard(lock_);
  if (!selection_) return E_UNEXPECTED;
  if (!buffer || !buffer->pData) return E_INVALIDARG;
  return selection_->CopyRect(buffer, 0);
}

HRESULT CTIEDocument::Selection_Operation(STIEImageDataBufferEx* buffer, ETIESelectionOperation operation) {
  std::lock_guard guard(lock_);
  const bool own = operation == TIESelectionOperation_Invert || operation == TIESelectionOperation_SelectAll ||
                   operation == TIESelectionOperation_SelectNone;
  if (!own && !TIEIsUsableBuffer(buffer)) return E_INVALIDARG;
  Document_BeginUpdate();
  HRESULT status = selection_ ? S_OK : _CreateSelection();
  if (!selection_) {
    Document_EndUpdate();
    return status;
  }
  status = S_OK;
  if ((operation == TIESelectionOperation_Subtract || operation == TIESelectionOperation_Intersect) &&
      selection_->IsFakingFullyOpaque()) {
    Selection_Operation(nullptr, TIESelectionOperation_SelectAll);  // a real full selection to take from
  }
  if (operation >= TIESelectionOperation_Replace && operation <= TIESelectionOperation_Intersect) {
    ITIEAlpha* copy = nullptr;
    status = selection_->QueryCopy(&copy, 1, kName, 13);
    if (SUCCEEDED(status)) status = copy->ModifyAlpha(buffer, operation);
    if (SUCCEEDED(status)) status = selection_->Replace(copy, 0);
    if (copy) copy->Release();
  } else if (own) {
    CTIEAlpha* mask = NewDocumentMask();
    status = mask ? S_OK : E_OUTOFMEMORY;
    if (mask && operation == TIESelectionOperation_Invert) {
      status = mask->Replace(selection_origin_, selection_, 0);
      if (SUCCEEDED(status)) status = mask->InvertAlpha();
    }
    if (mask && operation == TIESelectionOperation_SelectAll) status = mask->AssignAllTilesStorage(TIEStorage_Full);
    if (SUCCEEDED(status)) status = selection_->Replace(mask, 0);
    if (mask) mask->Release();
    selection_origin_ = POINT{0, 0};
  }
  if (selection_copy_) selection_copy_->Release();
  selection_copy_ = nullptr;
  selection_->ResetFakingFullyOpaque();
  if (SUCCEEDED(status)) {
    if (_IsSelectionAligned() && selection_option_ == 0) selection_->TrySetFakingFullyOpaque();
    RECT rect{};
    if (buffer && !own) {
      rect = RECT{selection_origin_.x + buffer->ptPosition.x, selection_origin_.y + buffer->ptPosition.y,
                  selection_origin_.x + buffer->ptPosition.x + buffer->rcROI.right - buffer->rcROI.left,
                  selection_origin_.y + buffer->ptPosition.y + buffer->rcROI.bottom - buffer->rcROI.top};
    }
    SelectionChanged(buffer && !own ? &rect : nullptr);
  }
  Document_EndUpdate();
  return status;
}

HRESULT CTIEDocument::Selection_DrawCircles(ETIEBrushShape shape, const STIEBrushDrawer_DrawCircles_Circle* circles,
                                            int count) {
  std::lock_guard guard(lock_);
  if (!circles) return E_INVALIDARG;
  if (count < 1) return S_OK;
  if (!selection_) return E_UNEXPECTED;
  if (!brush_drawer_) brush_drawer_ = new (std::nothrow) CTIEBrushDrawer();
  if (!brush_drawer_) return E_OUTOFMEMORY;
  const int mode = circles[0].value == 1.0f   ? TIEBrushMode_Add
                   : circles[0].value == 0.0f ? TIEBrushMode_Remove
                                              : TIEBrushMode_Toward;
  Document_BeginUpdate();
  if (selection_->IsFakingFullyOpaque()) {
    selection_->ResetFakingFullyOpaque();
    // Taking from "everything" needs a real full selection; adding to it shows at once.
    if (mode == TIEBrushMode_Remove) Selection_Operation(nullptr, TIESelectionOperation_SelectAll);
    else Document_Layers_MarkRectUpdated(nullptr, 0);
  }
  ITIEAlpha* copy = nullptr;
  if (SUCCEEDED(selection_->QueryCopy(&copy, 1, kName, 14))) {
    for (int i = 0; i < count; ++i) {
      const STIEBrushDrawer_DrawCircles_Circle& c = circles[i];
      const RECT square{c.left - selection_origin_.x, c.top - selection_origin_.y, c.right - selection_origin_.x,
                        c.bottom - selection_origin_.y};
      if (FAILED(brush_drawer_->DrawCircle(copy, shape, square, c.strength, 1.0f, c.value, c.softness, 1, mode))) {
        continue;
      }
      const RECT dab{c.left, c.top, c.right, c.bottom};
      Document_Selection_MarkRectUpdated(&dab);
      Document_Layers_MarkRectUpdated(&dab, 0);
    }
    selection_->Replace(copy, 1);
    copy->Release();
  }
  if (selection_copy_) selection_copy_->Release();
  selection_copy_ = nullptr;
  Document_EndUpdate();
  return S_OK;
}

HRESULT CTIEDocument::Selection_Fill(const STIEFillConfig& config) {
  std::lock_guard guard(lock_);
  if (temporary_layer_) return E_UNEXPECTED;
  Document_BeginUpdate();
  HRESULT status = TemporaryLayer_InitAsFillAndStroke(config);
  if (SUCCEEDED(status)) status = TemporaryLayer_Commit();
  if (FAILED(status)) TemporaryLayer_Discard();  // the fill was this call's own
  Document_EndUpdate();
  return status;
}
