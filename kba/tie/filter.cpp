// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/filter.h"

#include "kba/tie/tile_manager.h"

// ---- CTIEFilterBase ----

HRESULT CTIEFilterBase::EnsurePrepared() {
  // The acquire load pairs with the release store below: a thread that sees 1 also sees everything
  // Prepare wrote, without taking the lock.
  if (prepared_.load(std::memory_order_acquire)) return S_OK;
  std::lock_guard guard(filter_lock_);
  // Two threads can both pass the first test. The one that waited for the lock finds the flag set
  // here and does not run Prepare again.
  if (prepared_.load(std::memory_order_relaxed)) return S_OK;
  const HRESULT status = Prepare();
  prepared_.store(1, std::memory_order_release);  // not tried again, whatever it answered
  return FAILED(status) ? E_OUTOFMEMORY : S_OK;
}

// ---- CTIEFilterWTMBase ----

CTIEFilterWTMBase::CTIEFilterWTMBase(STIEManagers managers) : CTIETiledWTMBase(managers, nullptr, 0) {}

// Computes into a newly allocated tile and enters it in the record only after success, so a
// failure leaves the record without a tile. A stamp request needs no pixels and returns at once.
HRESULT CTIEFilterWTMBase::PrepareRecord(STIETileRecord* record, STIETileBuffer& buffer) {
  if (buffer.nAccess == TIEAccess_Stamp) return S_OK;
  if (buffer.nAccess != TIEAccess_Read) return E_INVALIDARG;
  if (!record) return E_INVALIDARG;
  if (record->hTile) return S_OK;
  if (const HRESULT status = EnsurePrepared(); FAILED(status)) return status;
  CTIETileManager* tiles = GetTileManager();
  const TIETileHandle handle = tiles ? tiles->AllocateTile(GetBufferType()) : 0;
  if (!handle) return E_OUTOFMEMORY;
  // The copy carries the request's tile coordinates and can be locked for overwriting while the
  // caller's buffer keeps its read access.
  STIETileBuffer tile = buffer;
  tile.nAccess = TIEAccess_Overwrite;
  HRESULT status = tiles->LockTile(handle, tile);
  if (SUCCEEDED(status)) {
    status = ComputeTile(tile);
    tiles->UnlockTile(tile);
  }
  if (FAILED(status)) {
    tiles->ReleaseTile(handle);  // the next read computes it again
    return status;
  }
  std::lock_guard guard(lock_);
  record->hTile = handle;
  record->bExclusive = 1;
  if (!record->nStamp) record->nStamp = NewStamp();  // a computed tile keeps one stamp
  return S_OK;
}

HRESULT CTIEFilterWTMBase::LockRecord(STIETileRecord* record, STIETileBuffer& buffer) {
  if (!record) return E_INVALIDARG;
  buffer.hTile = 0;
  buffer.nStorage = -1;
  if (buffer.nAccess == TIEAccess_Stamp) {
    std::lock_guard guard(lock_);
    // A stamp may be asked for before the tile is computed. It is made here, and PrepareRecord
    // later keeps it instead of making another.
    if (!record->nStamp) record->nStamp = NewStamp();
    buffer.nStamp = record->nStamp;
    return S_OK;
  }
  if (buffer.nAccess != TIEAccess_Read) return E_INVALIDARG;
  const HRESULT status = record->hTile ? S_OK : PrepareRecord(record, buffer);
  buffer.nStamp = record->nStamp;
  if (FAILED(status)) return status;
  return GetTileManager() ? GetTileManager()->LockTile(record->hTile, buffer) : E_UNEXPECTED;
}

// ---- CTIEFilterSimpleBase ----

CTIEFilterSimpleBase::CTIEFilterSimpleBase(STIEManagers managers, ITIETiled* source)
    : CTIEFilterWTMBase(managers), source_(source) {
  if (!source_) return;
  source_->AddRef();
  output_type_ = working_type_ = source_->GetBufferType();
}

CTIEFilterSimpleBase::~CTIEFilterSimpleBase() {
  if (source_) source_->Release();
}

HRESULT CTIEFilterSimpleBase::CreateStorage() {
  if (!source_) return E_UNEXPECTED;
  return Create(source_->GetWidth(), source_->GetHeight(), output_type_);
}

HRESULT CTIEFilterSimpleBase::ComputeTile(STIETileBuffer& tile) {
  if (!source_) return E_UNEXPECTED;
  // With equal types and no margins the source tile of the same index is passed to Apply in place.
  // Anything else needs a converted or widened copy.
  const bool direct = working_type_ == source_->GetBufferType() && margin_left_ == 0 && margin_top_ == 0 &&
                      margin_right_ == 0 && margin_bottom_ == 0;
  if (direct) {
    STIETileBuffer under;
    if (const HRESULT status = source_->LockTileBuffer(tile.nTileX, tile.nTileY, under, TIEAccess_Read);
        FAILED(status)) {
      return status;
    }
    STIEImageDataBufferEx pixels = TIEDescribeBuffer(under.pData, under.nStride, tile.nWidth, tile.nHeight,
                                                     source_->GetBufferType(), POINT{tile.x, tile.y});
    const HRESULT status = Apply(pixels, tile);
    // Apply's result is held in status so that the source tile is released on failure as well.
    source_->ReleaseTileBuffer(under);
    return status;
  }
  // Both ends are inclusive. A tile at x 100, 50 pixels wide, with margins 2 and 3 reads 98 to
  // 152, which is 55 pixels.
  const RECT rect{tile.x - margin_left_, tile.y - margin_top_, tile.x + tile.nWidth - 1 + margin_right_,
                  tile.y + tile.nHeight - 1 + margin_bottom_};
  STIEImageDataBufferEx pixels;
  HRESULT status = pixels.InitFromTiled_ReplicateBorder(source_, rect, working_type_);
  if (SUCCEEDED(status)) status = Apply(pixels, tile);
  pixels.FreeBuffer();  // also after a failed fill, which may leave its buffer
  return status;
}
