// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the engine's tiled objects from outside the library: the zoomed image, its alpha and
// the selection mask that the document hands out, a tile at a time. The objects' own classes
// stay inside the library; these calls take the pointers the document's queries answer.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/tie_buffer_types.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

class ITIETiled;
class ITIEAlpha;
class ITIEImage;

// The size, format and tiling of a tiled object.
struct STIETiledGeometry {
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  TIEImageBufferType eType = TIEImageBufferType_None;
  int32_t nTileWidth = 0;
  int32_t nTileHeight = 0;
  int32_t nTilesX = 0;
  int32_t nTilesY = 0;
};

// One tile locked for reading: its first pixel, its true size (edge tiles are smaller) and the
// bytes between its rows. The lock's own record is kept in `opaque` until the tile is released.
struct STIETilePixels {
  const uint8_t* pPixels = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  int32_t nStride = 0;
  TIEImageBufferType eType = TIEImageBufferType_None;
  alignas(8) unsigned char opaque[64] = {};
  bool locked = false;
};

// Uniform tile values: a tile that reads as the engine's constant zero or full tile.
enum : int32_t {
  TIEUniform_None = -1,  // the tile holds pixels of its own
  TIEUniform_Zero = 0,
  TIEUniform_Full = 1,
  TIEUniform_Other = 2,  // uniform, of another value
};

KBA_API uint32_t TIETiledAddRef(ITIETiled* tiled);
KBA_API uint32_t TIETiledRelease(ITIETiled* tiled);
// The mask as a tiled object (no reference added).
KBA_API ITIETiled* TIEAlphaAsTiled(ITIEAlpha* alpha);
// The image as a tiled object (no reference added).
KBA_API ITIETiled* TIEImageAsTiled(ITIEImage* image);
// E_INVALIDARG for null.
KBA_API HRESULT TIETiledGetGeometry(ITIETiled* tiled, STIETiledGeometry& geometry);
// The stamp of the tile's content, which changes whenever the tile does.
KBA_API uint32_t TIETiledGetTileVersion(ITIETiled* tiled, int tx, int ty);
// One of the uniform values above; TIEUniform_None also for a tile outside the object.
KBA_API int32_t TIETiledGetUniformValue(ITIETiled* tiled, int tx, int ty);
// Readies and locks the tile for reading; released with TIETiledReleaseTile.
KBA_API HRESULT TIETiledLockTile(ITIETiled* tiled, int tx, int ty, STIETilePixels& tile);
KBA_API void TIETiledReleaseTile(ITIETiled* tiled, STIETilePixels& tile);
// Locks the tile for writing all of its pixels: a tile of the object's own (shared or constant
// tiles are not touched, their old content is not read in) whose content stamp is new. `pixels`
// receives the writable first pixel; released with TIETiledReleaseTile.
KBA_API HRESULT TIETiledLockTileForWriting(ITIETiled* tiled, int tx, int ty, STIETilePixels& tile, uint8_t** pixels);
// 0 nothing of the rectangle selected, 1 all of it at the full value, 2 partly.
KBA_API int32_t TIEAlphaGetCoverage(ITIEAlpha* alpha, const RECT& rect);
