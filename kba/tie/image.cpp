// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/image.h"

#include <algorithm>

#include "kba/tie/buffer_operations.h"
#include "kba/tie/color.h"

namespace {

uint8_t* PixelAt(void* first, int stride, int x, int y, TIEImageBufferType format) {
  return static_cast<uint8_t*>(first) + static_cast<ptrdiff_t>(y) * stride +
         static_cast<ptrdiff_t>(x) * TIEBytesPerPixel(format);
}

// The same depth with one channel.
TIEImageBufferType OneChannel(TIEImageBufferType format) {
  return static_cast<TIEImageBufferType>((format & ~0xFFu) | 1u);
}

// The object rectangle a buffer's region covers at its position.
RECT PlacedRegion(const STIEImageDataBufferEx& buffer) {
  return RECT{buffer.ptPosition.x, buffer.ptPosition.y,
              buffer.ptPosition.x + (buffer.rcROI.right - buffer.rcROI.left),
              buffer.ptPosition.y + (buffer.rcROI.bottom - buffer.rcROI.top)};
}

using BufferFunction = void (*)(const void*, int, void*, int, int, int, TIEImageBufferType);
using ColourFunction = void (*)(const STIEColor&, void*, int, int, int, TIEImageBufferType);

// How a selection operation writes a buffer into a mask tile.
struct Combination {
  bool plain_over_zero;   // over the empty tile the buffer is copied by `plain`
  bool plain_over_full;   // over the full tile likewise
  BufferFunction plain;
  ColourFunction constant;  // with a uniform buffer
  BufferFunction combine;
};
constexpr Combination kReplace{false, false, nullptr, BufferOp_SetC, BufferOp_Copy};
constexpr Combination kAdd{true, false, BufferOp_Copy, BufferOp_AddC, BufferOp_Add};
constexpr Combination kSubtract{false, true, BufferOp_NotCopy, BufferOp_SubC, BufferOp_Sub};
constexpr Combination kIntersect{false, true, BufferOp_Copy, BufferOp_MulC, BufferOp_Mul};

// Converts through a tile-sharing copy named after the class.
template <typename T, typename Interface>
HRESULT ConvertThroughCopy(T* self, TIEImageBufferType format, const wchar_t* name, int tag) {
  std::lock_guard guard(self->ObjectLock());
  if (format == self->GetBufferType()) return S_OK;
  Interface* copy = nullptr;
  HRESULT status = self->QueryCopy(&copy, 1, name, tag);
  if (!copy) return status;
  status = self->ConvertFrom(format, copy);
  copy->Release();
  return status;
}

}  // namespace

// ---- CTIEImage ----

CTIEImage::CTIEImage(STIEManagers managers, const wchar_t* name, int tag) : CTIETiledWTMBase(managers, name, tag) {}

CTIEImage::CTIEImage(STIEManagers managers, int width, int height, TIEImageBufferType format, const wchar_t* name,
                     int tag)
    : CTIETiledWTMBase(managers, name, tag) {
  CTIEImage::Create(width, height, format);
}

CTIEImage::~CTIEImage() { CTIEImage::Free(); }

HRESULT CTIEImage::Create(int width, int height, TIEImageBufferType format) {
  std::lock_guard guard(lock_);
  return FAILED(CTIETiledWTMBase::Create(width, height, format)) ? E_FAIL : S_OK;
}

void CTIEImage::Free() {
  std::lock_guard guard(lock_);
  CTIETiledWTMBase::Free();
}

HRESULT CTIEImage::QueryCopy(ITIEImage** copy, int shareTiles, const wchar_t* name, int tag) {
  if (!copy) return E_INVALIDARG;
  CTIEImage* made = nullptr;
  const HRESULT status = TIEMakeCopy(this, &made, shareTiles, name, tag);
  *copy = made;
  return status;
}

HRESULT CTIEImage::Replace(ITIEImage* source) {
  std::lock_guard guard(lock_);
  auto* image = dynamic_cast<CTIEImage*>(source);
  return image ? ReplaceFrom(image, false) : E_INVALIDARG;
}

HRESULT CTIEImage::ConvertToType(TIEImageBufferType format) {
  return ConvertThroughCopy<CTIEImage, ITIEImage>(this, format, L"TIE\\TIEImage", 154);
}

// ---- CTIEAlpha ----

CTIEAlpha::CTIEAlpha(STIEManagers managers, const wchar_t* name, int tag) : CTIETiledWTMBase(managers, name, tag) {}

CTIEAlpha::CTIEAlpha(STIEManagers managers, int width, int height, TIEImageBufferType format, const wchar_t* name,
                     int tag)
    : CTIETiledWTMBase(managers, name, tag) {
  CTIEAlpha::Create(width, height, format);
}

CTIEAlpha::~CTIEAlpha() { CTIEAlpha::Free(); }

HRESULT CTIEAlpha::Create(int width, int height, TIEImageBufferType format) {
  std::lock_guard guard(lock_);
  return FAILED(CTIETiledWTMBase::Create(width, height, OneChannel(format))) ? E_FAIL : S_OK;
}

void CTIEAlpha::Free() {
  std::lock_guard guard(lock_);
  faking_ = 0;
  CTIETiledWTMBase::Free();
}

HRESULT CTIEAlpha::ConvertToType(TIEImageBufferType format) {
  if (TIEChannels(format) != 1) return E_INVALIDARG;
  return ConvertThroughCopy<CTIEAlpha, ITIEAlpha>(this, format, L"TIE\\TIEAlpha", 294);
}

HRESULT CTIEAlpha::QueryCopy(ITIEAlpha** copy, int shareTiles, const wchar_t* name, int tag) {
  if (!copy) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  CTIEAlpha* made = nullptr;
  const HRESULT status = TIEMakeCopy(this, &made, shareTiles, name, tag);
  if (made) made->faking_ = faking_;
  *copy = made;
  return status;
}

HRESULT CTIEAlpha::Replace(ITIEAlpha* source, int detectUniform) {
  std::lock_guard guard(lock_);
  auto* alpha = dynamic_cast<CTIEAlpha*>(source);
  if (!alpha) return E_INVALIDARG;
  const HRESULT status = ReplaceFrom(alpha, detectUniform != 0);
  if (SUCCEEDED(status)) faking_ = alpha->IsFakingFullyOpaque();
  return status;
}

void CTIEAlpha::ReleaseAndShareIfUniform(STIETileBuffer& tile) {
  int index = -1;
  const bool uniform = TileIsUniform(tile, &index);
  const int tx = tile.nTileX, ty = tile.nTileY;
  ReleaseTileBuffer(tile);
  if (uniform) AssignTileStorage(tx, ty, index);
}

HRESULT CTIEAlpha::Replace(POINT offset, ITIEAlpha* source, int detectUniform) {
  auto* alpha = dynamic_cast<CTIEAlpha*>(source);
  if (!alpha) return E_INVALIDARG;
  std::lock_guard guard(lock_);
  for (int ty = 0; ty < GetTileCountY(); ++ty) {
    for (int tx = 0; tx < GetTileCountX(); ++tx) {
      STIETileBuffer tile;
      DescribeTile(tx, ty, TIEAccess_Stamp, tile);
      const RECT from{tile.x - offset.x, tile.y - offset.y, tile.x - offset.x + tile.nWidth - 1,
                      tile.y - offset.y + tile.nHeight - 1};
      const ETIEAlphaCoverage coverage = alpha->GetAlphaCoverage(from);
      if (coverage != TIEAlphaCoverage_Partial) {
        AssignTileStorage(tx, ty, coverage == TIEAlphaCoverage_None ? TIEStorage_Zero : TIEStorage_Full);
        continue;
      }
      const int access = alpha->ClassifyRect(from) == TIERect_Inside ? TIEAccess_Overwrite : TIEAccess_Modify;
      if (FAILED(LockTileBuffer(tx, ty, tile, access))) continue;
      STIEImageDataBufferEx target = TIEDescribeBuffer(tile.pData, tile.nStride, tile.nWidth, tile.nHeight,
                                                       GetBufferType(), POINT{from.left, from.top});
      alpha->CopyRect(&target, 0);
      if (detectUniform) ReleaseAndShareIfUniform(tile);
      else ReleaseTileBuffer(tile);
    }
  }
  return S_OK;
}

bool CTIEAlpha::TileRange(const RECT& rect, RECT* range) {
  const int last_x = GetTileCountX() - 1, last_y = GetTileCountY() - 1;
  *range = RECT{std::clamp<LONG>(rect.left / kTIETileSide, 0, last_x),
                std::clamp<LONG>(rect.top / kTIETileSide, 0, last_y), std::clamp<LONG>(rect.right / kTIETileSide, 0, last_x),
                std::clamp<LONG>(rect.bottom / kTIETileSide, 0, last_y)};
  return range->bottom >= range->top && range->right >= range->left;
}

ETIEAlphaCoverage CTIEAlpha::GetAlphaCoverage() {
  return GetAlphaCoverage(RECT{0, 0, GetWidth() - 1, GetHeight() - 1});
}

ETIEAlphaCoverage CTIEAlpha::GetAlphaCoverage(const RECT& rect) {
  const int placement = ClassifyRect(rect);
  if (placement == TIERect_Outside) return TIEAlphaCoverage_None;
  RECT range;
  if (!TileRange(rect, &range)) return TIEAlphaCoverage_Partial;
  bool all_zero = true, all_full = true;
  for (int ty = range.top; ty <= range.bottom; ++ty) {
    for (int tx = range.left; tx <= range.right; ++tx) {
      int index = -1;
      if (!GetTileStorageIndex(tx, ty, &index)) return TIEAlphaCoverage_Partial;
      all_zero = all_zero && index == TIEStorage_Zero;
      all_full = all_full && index == TIEStorage_Full;
      if (!all_zero && !all_full) return TIEAlphaCoverage_Partial;
    }
  }
  if (all_zero) return TIEAlphaCoverage_None;
  return placement == TIERect_Partly ? TIEAlphaCoverage_Partial : TIEAlphaCoverage_Full;
}

HRESULT CTIEAlpha::GetBoundingRect(RECT& rect, int exact) {
  if (ClassifyRect(rect) == TIERect_Outside) return E_INVALIDARG;
  RECT range;
  if (!TileRange(rect, &range)) return S_FALSE;
  RECT box{range.right + 1, range.bottom + 1, -1, -1};
  for (int ty = range.top; ty <= range.bottom; ++ty) {
    for (int tx = range.left; tx <= range.right; ++tx) {
      int index = -1;
      if (GetTileStorageIndex(tx, ty, &index) && index == TIEStorage_Zero) continue;
      box = RECT{std::min<LONG>(box.left, tx), std::min<LONG>(box.top, ty), std::max<LONG>(box.right, tx),
                 std::max<LONG>(box.bottom, ty)};
    }
  }
  if (box.right < 0) return S_FALSE;
  int margins[4] = {0, 0, 0, 0};  // left, top, right, bottom
  if (exact && GetBufferType() == TIEImageBufferType_Gray8) ExactMargins(box, margins);
  rect = RECT{box.left * kTIETileSide + margins[0], box.top * kTIETileSide + margins[1],
              box.right * kTIETileSide + kTIETileSide - 1 - margins[2],
              box.bottom * kTIETileSide + kTIETileSide - 1 - margins[3]};
  return S_OK;
}

void CTIEAlpha::ExactMargins(const RECT& box, int margins[4]) {
  std::fill(margins, margins + 4, kTIETileSide - 1);
  const auto done = [&] { return std::all_of(margins, margins + 4, [](int m) { return m == 0; }); };
  // Visits the edge tiles of the box, rows from the top, until every margin is 0.
  const auto edges = [&](auto visit) {
    for (int ty = box.top; ty <= box.bottom && !done(); ++ty) {
      for (int tx = box.left; tx <= box.right && !done(); ++tx) {
        if (tx == box.left || tx == box.right || ty == box.top || ty == box.bottom) visit(tx, ty);
      }
    }
  };
  // Full tiles: their sides are content up to the mask's edge.
  edges([&](int tx, int ty) {
    int index = -1;
    if (!GetTileStorageIndex(tx, ty, &index) || index != TIEStorage_Full) return;
    if (tx == box.left) margins[0] = 0;
    if (ty == box.top) margins[1] = 0;
    if (tx == box.right) margins[2] = std::max(0, (tx + 1) * kTIETileSide - GetWidth());
    if (ty == box.bottom) margins[3] = std::max(0, (ty + 1) * kTIETileSide - GetHeight());
  });
  if (done()) return;
  // Stored tiles: the first and last rows and columns holding a non-zero byte.
  edges([&](int tx, int ty) {
    int index = -1;
    if (GetTileStorageIndex(tx, ty, &index)) return;
    STIETileBuffer tile;
    if (FAILED(LockTileBuffer(tx, ty, tile, TIEAccess_Read))) return;
    for (int y = 0; y < tile.nHeight; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(tile.pData) + static_cast<ptrdiff_t>(y) * tile.nStride;
      for (int x = 0; x < tile.nWidth; ++x) {
        if (!row[x]) continue;
        if (tx == box.left) margins[0] = std::min(margins[0], x);
        if (tx == box.right) margins[2] = std::min(margins[2], kTIETileSide - 1 - x);
        if (ty == box.top) margins[1] = std::min(margins[1], y);
        if (ty == box.bottom) margins[3] = std::min(margins[3], kTIETileSide - 1 - y);
      }
    }
    ReleaseTileBuffer(tile);
  });
}

HRESULT CTIEAlpha::ModifyAlpha(STIEImageDataBufferEx* buffer, ETIESelectionOperation operation) {
  if (!buffer) return E_INVALIDARG;
  const RECT wanted = PlacedRegion(*buffer);
  if (ClassifyRect(wanted) == TIERect_Outside) return S_FALSE;
  const RECT rect{std::max<LONG>(wanted.left, 0), std::max<LONG>(wanted.top, 0),
                  std::min<LONG>(wanted.right, GetWidth() - 1), std::min<LONG>(wanted.bottom, GetHeight() - 1)};
  auto* region = static_cast<uint8_t*>(buffer->GetROIPtr());
  for (int ty = rect.top / kTIETileSide; ty <= rect.bottom / kTIETileSide; ++ty) {
    for (int tx = rect.left / kTIETileSide; tx <= rect.right / kTIETileSide; ++tx) {
      const int x = std::max<LONG>(rect.left, tx * kTIETileSide) - wanted.left;
      const int y = std::max<LONG>(rect.top, ty * kTIETileSide) - wanted.top;
      const uint8_t* first = PixelAt(region, buffer->nStride, x, y, buffer->eType);
      ModifyTile(tx, ty, rect, first, *buffer, operation);
    }
  }
  return S_OK;
}

void CTIEAlpha::ModifyTile(int tx, int ty, const RECT& rect, const uint8_t* first, const STIEImageDataBufferEx& buffer,
                           ETIESelectionOperation operation) {
  STIETileBuffer tile;
  RECT part;
  bool whole = false;
  if (!TilePart(tx, ty, rect, tile, &part, &whole)) return;
  const int width = part.right - part.left + 1, height = part.bottom - part.top + 1;
  int storage = -1;
  GetTileStorageIndex(tx, ty, &storage);
  const bool was_zero = storage == TIEStorage_Zero, was_full = storage == TIEStorage_Full;
  if ((operation == TIESelectionOperation_Add && was_full) ||
      ((operation == TIESelectionOperation_Subtract || operation == TIESelectionOperation_Intersect) && was_zero)) {
    return;
  }
  // A whole part of uniform source pixels.
  STIEColor colour;
  const bool uniform = whole && BufferOp_IsMonotone(first, width, height, buffer.nStride, buffer.eType, colour);
  const bool source_empty = uniform && colour.grayF == 0.0f, source_full = uniform && colour.grayF == 1.0f;
  if (source_empty || source_full) {
    switch (operation) {
      case TIESelectionOperation_Replace:
        AssignTileStorage(tx, ty, source_full ? TIEStorage_Full : TIEStorage_Zero);
        return;
      case TIESelectionOperation_Add:
        if (source_full) AssignTileStorage(tx, ty, TIEStorage_Full);
        return;
      case TIESelectionOperation_Subtract:
        if (source_full) AssignTileStorage(tx, ty, TIEStorage_Zero);
        return;
      case TIESelectionOperation_Intersect:
        if (source_empty) AssignTileStorage(tx, ty, TIEStorage_Zero);
        return;
      default: break;
    }
  }
  const bool overwrite = operation == TIESelectionOperation_Replace && whole && !source_empty && !source_full;
  if (FAILED(LockTileBuffer(tx, ty, tile, overwrite ? TIEAccess_Overwrite : TIEAccess_Modify))) return;
  // Where the tile was the empty or full tile some operations are a plain copy of the buffer;
  // otherwise they combine it, or its uniform colour, with the tile.
  const Combination* how = nullptr;
  switch (operation) {
    case TIESelectionOperation_Replace: how = &kReplace; break;
    case TIESelectionOperation_Add: how = &kAdd; break;
    case TIESelectionOperation_Subtract: how = &kSubtract; break;
    case TIESelectionOperation_Intersect: how = &kIntersect; break;
    default: break;
  }
  bool copied = false;
  const TIEImageBufferType format = GetBufferType();
  if (how && buffer.eType == format) {
    void* target = PixelAt(tile.pData, tile.nStride, part.left - tile.x, part.top - tile.y, format);
    const bool plain = (how->plain_over_zero && was_zero) || (how->plain_over_full && was_full);
    if (plain) {
      how->plain(first, buffer.nStride, target, tile.nStride, width, height, format);
      copied = true;
    } else if (uniform) {
      how->constant(colour, target, tile.nStride, width, height, format);
    } else {
      how->combine(first, buffer.nStride, target, tile.nStride, width, height, format);
      copied = operation == TIESelectionOperation_Replace;
    }
  }
  if (copied) ReleaseTileBuffer(tile);
  else ReleaseAndShareIfUniform(tile);
}

HRESULT CTIEAlpha::InvertAlpha() {
  std::lock_guard guard(lock_);
  for (int ty = 0; ty < GetTileCountY(); ++ty) {
    for (int tx = 0; tx < GetTileCountX(); ++tx) {
      int index = -1;
      if (GetTileStorageIndex(tx, ty, &index) && (index == TIEStorage_Zero || index == TIEStorage_Full)) {
        AssignTileStorage(tx, ty, index == TIEStorage_Zero ? TIEStorage_Full : TIEStorage_Zero);
        continue;
      }
      STIETileBuffer tile;
      if (FAILED(LockTileBuffer(tx, ty, tile, TIEAccess_Modify))) continue;
      BufferOp_Not(tile.pData, tile.nStride, tile.nWidth, tile.nHeight, GetBufferType());
      ReleaseTileBuffer(tile);
    }
  }
  return S_OK;
}

HRESULT CTIEAlpha::TrySetFakingFullyOpaque() {
  faking_ = GetAlphaCoverage() == TIEAlphaCoverage_None ? 1 : 0;
  return S_OK;
}

HRESULT CTIEAlpha::ResetFakingFullyOpaque() {
  faking_ = 0;
  return S_OK;
}

// ---- CTIEImageAndAlpha ----

CTIEImageAndAlpha::CTIEImageAndAlpha() : CTIEReferenceable(nullptr, 0) {}

CTIEImageAndAlpha::~CTIEImageAndAlpha() {
  if (pImage) pImage->Release();
  if (pAlpha) pAlpha->Release();
}
