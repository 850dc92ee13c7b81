// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie_tiles.h"

#include <cstring>
#include <new>

#include "kba/tie/image.h"
#include "kba/tie/tiled.h"

// Plain functions that forward to a tiled object and answer a null one with a neutral value or
// E_INVALIDARG. A lock goes through LockWith, which readies the tile, locks it and leaves the
// object's own record in the opaque room of STIETilePixels. TIETiledReleaseTile reads that record
// back to undo the lock, so the caller keeps the structure unchanged between the two calls. The
// checks here make sure the record fits that room.
static_assert(sizeof(STIETileBuffer) <= sizeof(STIETilePixels::opaque));
static_assert(alignof(STIETileBuffer) <= 8);

namespace {

STIETileBuffer& LockRecord(STIETilePixels& tile) { return *std::launder(reinterpret_cast<STIETileBuffer*>(tile.opaque)); }

}  // namespace

uint32_t TIETiledAddRef(ITIETiled* tiled) { return tiled ? tiled->AddRef() : 0; }
uint32_t TIETiledRelease(ITIETiled* tiled) { return tiled ? tiled->Release() : 0; }
ITIETiled* TIEAlphaAsTiled(ITIEAlpha* alpha) { return alpha; }

HRESULT TIETiledGetGeometry(ITIETiled* tiled, STIETiledGeometry& geometry) {
  if (!tiled) return E_INVALIDARG;
  geometry.nWidth = tiled->GetWidth();
  geometry.nHeight = tiled->GetHeight();
  geometry.eType = tiled->GetBufferType();
  geometry.nTileWidth = tiled->GetTileWidth();
  geometry.nTileHeight = tiled->GetTileHeight();
  geometry.nTilesX = tiled->GetTileCountX();
  geometry.nTilesY = tiled->GetTileCountY();
  return S_OK;
}

uint32_t TIETiledGetTileVersion(ITIETiled* tiled, int tx, int ty) {
  return tiled ? tiled->GetTileContentStamp(tx, ty) : 0;
}

// A tile with pixels of its own has no storage index and gives None, even when those pixels are
// all equal. Other means a storage tile that is neither the zero nor the full one.
int32_t TIETiledGetUniformValue(ITIETiled* tiled, int tx, int ty) {
  int index = -1;
  if (!tiled || !tiled->GetTileStorageIndex(tx, ty, &index)) return TIEUniform_None;
  if (index == TIEStorage_Zero) return TIEUniform_Zero;
  if (index == TIEStorage_Full) return TIEUniform_Full;
  return TIEUniform_Other;
}

ITIETiled* TIEImageAsTiled(ITIEImage* image) { return image; }

namespace {

// The tile locked with the access asked; the record stays in the tile's opaque room.
HRESULT LockWith(ITIETiled* tiled, int tx, int ty, STIETilePixels& tile, int access, uint8_t** pixels) {
  // The reset forgets an earlier lock, so a tile still locked must be released before it is passed
  // in again. After a failure `locked` stays false and a release does nothing.
  tile = STIETilePixels{};
  if (!tiled) return E_INVALIDARG;
  if (const HRESULT prepared = tiled->PrepareTile(tx, ty, access); FAILED(prepared)) return prepared;
  STIETileBuffer* record = new (tile.opaque) STIETileBuffer{};
  if (const HRESULT locked = tiled->LockTileBuffer(tx, ty, *record, access); FAILED(locked)) return locked;
  if (pixels != nullptr) *pixels = static_cast<uint8_t*>(record->pData);
  tile.locked = true;
  tile.pPixels = static_cast<const uint8_t*>(record->pData);
  tile.x = record->x;
  tile.y = record->y;
  tile.nWidth = record->nWidth;
  tile.nHeight = record->nHeight;
  tile.nStride = record->nStride;
  tile.eType = tiled->GetBufferType();
  return S_OK;
}

}  // namespace

HRESULT TIETiledLockTile(ITIETiled* tiled, int tx, int ty, STIETilePixels& tile) {
  return LockWith(tiled, tx, ty, tile, TIEAccess_Read, nullptr);
}

// Overwrite access does not promise the old pixels: the caller must write the whole visible tile.
// The address stays valid until TIETiledReleaseTile.
HRESULT TIETiledLockTileForWriting(ITIETiled* tiled, int tx, int ty, STIETilePixels& tile, uint8_t** pixels) {
  if (pixels == nullptr) return E_POINTER;
  *pixels = nullptr;
  return LockWith(tiled, tx, ty, tile, TIEAccess_Overwrite, pixels);
}

void TIETiledReleaseTile(ITIETiled* tiled, STIETilePixels& tile) {
  if (!tiled || !tile.locked) return;
  tiled->ReleaseTileBuffer(LockRecord(tile));
  tile.locked = false;
  tile.pPixels = nullptr;
}

int32_t TIEAlphaGetCoverage(ITIEAlpha* alpha, const RECT& rect) {
  return alpha ? alpha->GetAlphaCoverage(rect) : TIEAlphaCoverage_None;
}
