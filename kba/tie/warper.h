// SPDX-License-Identifier: GPL-3.0-or-later
// The distortion stage of floating images and text: maps a caller's pixel buffer onto a tiled
// image or alpha through the perspective or bilinear transform that takes the source's four
// corners to a quadrangle, tile by tile on its own worker pool.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/tie/buffer_types.h"
#include "kba/tie/geometry.h"
#include "kba/tie/thread_pool.h"
#include "kba/tie/tiled.h"

class CTIEWarper : public CTIEReferenceable {
 public:
  struct STaskData_Warper {
    std::atomic<int32_t> nTilesDone{0};
    const STIEImageDataBufferEx* pSource = nullptr;
    ITIETiled* pDestination = nullptr;
    int32_t nInterpolation = 0;  // IPP interpolation flags
    int32_t bBilinear = 0;
    double bilinear[2][4] = {};
    double perspective[3][3] = {};
    TIEImageBufferType eType = TIEImageBufferType_None;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nStride = 0;
  };
  struct SThreadData_Warper {};
  struct STileData_Warper {
    int32_t nTileX;
    int32_t nTileY;
  };
  using Pool = CTIEThreadPool<STaskData_Warper, SThreadData_Warper, STileData_Warper>;

  CTIEWarper();
  ~CTIEWarper() override;

  // Recomputes, whole, every tile of the destination that `destRect` (inclusive) touches:
  // pixels whose source point lies on the source get it (interpolation 1 linear, 2 cubic,
  // both with smoothed edges, else nearest), the others 0. `quad` holds the destinations of
  // the source's top-left, top-right, bottom-right and bottom-left corners. E_INVALIDARG for
  // a missing buffer, unlike buffer types or corners that give no transform; a tile that
  // cannot be locked is skipped.
  HRESULT Warp(const STIEImageDataBufferEx* source, ITIETiled* destination, const RECT* destRect,
               const STIEDoublePoint quad[4], int32_t bilinear, int32_t interpolation);

 private:
  HRESULT _Warp(const STIEImageDataBufferEx* source, ITIETiled* destination, const RECT* destRect,
                const STIEDoublePoint quad[4], int32_t bilinear, int32_t interpolation);
  static void WarpTile(STaskData_Warper* task, SThreadData_Warper* thread, const STileData_Warper& tile);

  Pool* pool_ = nullptr;
};
