// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/warper.h"
#include "kba/runtime/benchmark_table.h"

#include <cstring>
#include <new>

#include "platform/ipp/ippi_geometry.h"

namespace {

// Any value other than 1 or 2 falls back to nearest neighbour, which is used without edge
// smoothing.
int IppInterpolation(int32_t interpolation) {
  switch (interpolation) {
    case 1: return IPPI_INTER_LINEAR | IPPI_SMOOTH_EDGE;
    case 2: return IPPI_INTER_CUBIC | IPPI_SMOOTH_EDGE;
    default: return IPPI_INTER_NN;
  }
}

// The task's transform moved so that destination point (ox, oy) becomes the origin: each tile
// is warped into its own pixels with the tile's first pixel as (0, 0).
void ShiftedCoefficients(const CTIEWarper::STaskData_Warper& task, double ox, double oy, double bilinear[2][4],
                         double perspective[3][3]) {
  // Copies, because all workers share the task. The sizes are taken from the task's members, since
  // the array parameters are only pointers here.
  std::memcpy(bilinear, task.bilinear, sizeof(task.bilinear));
  std::memcpy(perspective, task.perspective, sizeof(task.perspective));
  // Index 3 is the constant term of each bilinear row, so a tile at (64, 128) just subtracts 64
  // and 128.
  bilinear[0][3] -= ox;
  bilinear[1][3] -= oy;
  for (int j = 0; j < 3; ++j) {
    // The perspective result is row 0 or 1 divided by row 2, so subtracting ox after the division
    // equals subtracting ox times row 2 before it. When row 2 is (0, 0, 1), only the translation
    // column changes.
    perspective[0][j] -= ox * task.perspective[2][j];
    perspective[1][j] -= oy * task.perspective[2][j];
  }
}

// T must be the sample type of both function pointers. The whole source is offered for each tile,
// and the region of the tile's own size limits what is written.
template <typename T>
void WarpInto(const CTIEWarper::STaskData_Warper& task, const STIETileBuffer& tile, double bilinear[2][4],
              double perspective[3][3],
              IppStatus (*by_bilinear)(const T*, IppiSize, int, IppiRect, T*, int, IppiRect, const double[2][4], int),
              IppStatus (*by_perspective)(const T*, IppiSize, int, IppiRect, T*, int, IppiRect, const double[3][3],
                                          int)) {
  const T* source = static_cast<const T*>(task.pSource->pData);
  const IppiSize size{task.nWidth, task.nHeight};
  const IppiRect whole{0, 0, task.nWidth, task.nHeight};
  const IppiRect region{0, 0, tile.nWidth, tile.nHeight};
  T* target = static_cast<T*>(tile.pData);
  if (task.bBilinear) {
    by_bilinear(source, size, task.nStride, whole, target, tile.nStride, region, bilinear, task.nInterpolation);
  } else {
    by_perspective(source, size, task.nStride, whole, target, tile.nStride, region, perspective, task.nInterpolation);
  }
}

// Has to list the same types as the switch in WarpTile: a type missing here would be warped onto
// uncleared pixels, and an extra one would be cleared and left blank.
bool IsWarpedType(TIEImageBufferType type) {
  switch (type) {
    case TIEImageBufferType_Gray8:
    case TIEImageBufferType_BGR8:
    case TIEImageBufferType_Gray16:
    case TIEImageBufferType_BGR16:
    case TIEImageBufferType_GrayF:
    case TIEImageBufferType_RGBAF:
      return true;
    default:
      return false;
  }
}

}  // namespace

CTIEWarper::CTIEWarper() : CTIEReferenceable(nullptr, 0) {
  Pool::Callbacks callbacks;
  callbacks.ProcessTile = WarpTile;
  // A failed allocation leaves pool_ null, which _Warp and the destructor both test.
  pool_ = new (std::nothrow) Pool(-1, "TIEWarp", callbacks);
}

CTIEWarper::~CTIEWarper() {
  if (pool_) pool_->Release();
  pool_ = nullptr;
}

HRESULT CTIEWarper::Warp(const STIEImageDataBufferEx* source, ITIETiled* destination, const RECT* destRect,
                         const STIEDoublePoint quad[4], int32_t bilinear, int32_t interpolation) {
  // Covers the two pointers that _Warp dereferences in its own checks; the rectangle, the quad and
  // the pixel data are checked there.
  if (!source || !destination) return E_INVALIDARG;
  return _Warp(source, destination, destRect, quad, bilinear, interpolation);
}

HRESULT CTIEWarper::_Warp(const STIEImageDataBufferEx* source, ITIETiled* destination, const RECT* destRect,
                          const STIEDoublePoint quad[4], int32_t bilinear, int32_t interpolation) {
  const KbaBenchmarkScope timing(L"CTIEWarper::_Warp");
  // Source and destination must share a type because WarpInto reads and writes with the same T and
  // no conversion.
  if (!source->pData || !destRect || !quad || destination->GetBufferType() != source->eType) return E_INVALIDARG;
  STaskData_Warper task;
  task.pSource = source;
  task.pDestination = destination;
  task.eType = source->eType;
  task.nWidth = source->nWidth;
  task.nHeight = source->nHeight;
  task.nStride = source->nStride;
  task.bBilinear = bilinear;
  // The corners take the source's top left, top right, bottom right and bottom left, in that
  // order, as IPP defines it.
  const double corners[4][2] = {{quad[0].x, quad[0].y}, {quad[1].x, quad[1].y}, {quad[2].x, quad[2].y},
                                {quad[3].x, quad[3].y}};
  const IppiRect rect{0, 0, source->nWidth, source->nHeight};
  const IppStatus status = bilinear ? ippiGetBilinearTransform(rect, corners, task.bilinear)
                                    : ippiGetPerspectiveTransform(rect, corners, task.perspective);
  // A quad for which IPP finds no transform, such as a degenerate one, is rejected before any tile
  // is touched.
  if (status != ippStsNoErr) return E_INVALIDARG;
  task.nInterpolation = IppInterpolation(interpolation);
  RECT tiles;
  if (!TIETilesUnder(*destRect, destination->GetWidth(), destination->GetHeight(), &tiles) || !pool_) return S_OK;
  // The task is a local that points to the caller's source, so no worker may still use it when
  // RunTiles returns.
  pool_->RunTiles(&task, tiles, [](LONG x, LONG y) { return STileData_Warper{x, y}; });
  return S_OK;
}

// The tile is cleared to 0 (the fill colour), then gets the source wherever it lands; a tile of
// another type is locked and released unchanged.
void CTIEWarper::WarpTile(STaskData_Warper* task, SThreadData_Warper*, const STileData_Warper& item) {
  STIETileBuffer tile;
  if (FAILED(task->pDestination->LockTileBuffer(item.nTileX, item.nTileY, tile, TIEAccess_Overwrite))) return;
  task->nTilesDone.fetch_add(1);
  if (IsWarpedType(task->eType)) {
    // Bytes of the tile's real width, not its stride: 64 BGR8 pixels make 192 bytes. Clearing is
    // needed because the warp writes no pixels outside the quad.
    const int row = tile.nWidth * TIEBytesPerPixel(task->eType);
    for (int y = 0; y < tile.nHeight; ++y) std::memset(static_cast<uint8_t*>(tile.pData) + ptrdiff_t{y} * tile.nStride, 0, row);
  }
  double bilinear[2][4], perspective[3][3];
  // tile.x and tile.y are the tile's first pixel in the destination, the point that becomes the
  // origin.
  ShiftedCoefficients(*task, tile.x, tile.y, bilinear, perspective);
  switch (task->eType) {
    case TIEImageBufferType_Gray8:
      WarpInto<Ipp8u>(*task, tile, bilinear, perspective, ippiWarpBilinear_8u_C1R, ippiWarpPerspective_8u_C1R);
      break;
    case TIEImageBufferType_BGR8:
      WarpInto<Ipp8u>(*task, tile, bilinear, perspective, ippiWarpBilinear_8u_C3R, ippiWarpPerspective_8u_C3R);
      break;
    case TIEImageBufferType_Gray16:
      WarpInto<Ipp16u>(*task, tile, bilinear, perspective, ippiWarpBilinear_16u_C1R, ippiWarpPerspective_16u_C1R);
      break;
    case TIEImageBufferType_BGR16:
      WarpInto<Ipp16u>(*task, tile, bilinear, perspective, ippiWarpBilinear_16u_C3R, ippiWarpPerspective_16u_C3R);
      break;
    case TIEImageBufferType_GrayF:
      WarpInto<Ipp32f>(*task, tile, bilinear, perspective, ippiWarpBilinear_32f_C1R, ippiWarpPerspective_32f_C1R);
      break;
    case TIEImageBufferType_RGBAF:
      WarpInto<Ipp32f>(*task, tile, bilinear, perspective, ippiWarpBilinear_32f_C4R, ippiWarpPerspective_32f_C4R);
      break;
    default:
      break;
  }
  // Reached for every type, so each successful lock is paired with a release.
  task->pDestination->ReleaseTileBuffer(tile);
}
