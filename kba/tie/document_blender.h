// SPDX-License-Identifier: GPL-3.0-or-later
// The document blender: composes the layers' sublayers, bottom to top, tile by tile on a worker
// pool into a blended image, an optional blended alpha and an optional blended mask (the
// selection in the blended image's tile grid). The document's display blender keeps a change
// memory and recomposes only changed tiles into premultiplied colour; one-off blenders (flatten,
// commit) recompose every tile into straight colour.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/tie/layers.h"
#include "kba/tie/thread_pool.h"
#include "kba/tie/tile_view.h"
#include "kba/tie/version_info.h"
#include "kba/tie_document.h"

// What a tile kernel composes: one sublayer into the output views of one tile.
struct STIEBlendTileJob {
  TIEImageBufferType eColourType;
  TIEImageBufferType eAlphaType;
  int32_t nColourRow;
  int32_t nAlphaRow;
  const STIETileView* pSelection;
  const STIETileView* pLayer;
  const STIETileView* pLayerAlpha;
  const STIETileView* pOutput;
  const STIETileView* pOutputAlpha;  // null without a blended alpha
  uint8_t* pWork;                   // three colour rows
  uint8_t* pCoefficients;           // one alpha row
  int32_t nWidth;
  int32_t nHeight;
  int32_t bPremultipliedOutput;
  int32_t bFirst;
  int32_t bLast;
  int32_t bLayerPremultiplied;
  int32_t bClipped;
  ETIEImageBlendMode eBlendMode;
  float fOpacity;
  int32_t nLayerCoverage;
  int32_t nSelectionCoverage;  // effective
};

class CTIEDocumentBlender : public CTIEReferenceable {
 public:
  static constexpr int kSublayers = 16;

  struct STaskData_Blender;
  struct SThreadData_Blender {
    uint8_t* pSelection;
    uint8_t* pLayer;
    uint8_t* pLayerAlpha;
    uint8_t* pOutput;
    uint8_t* pOutputAlpha;
    uint8_t* pWork;
    uint8_t* pCoefficients;
    bool bLayerAlphaFull;
    bool bSelectionFull;
  };
  struct STileData_Blender {
    int32_t x;
    int32_t y;
  };
  using Pool = CTIEThreadPool<STaskData_Blender, SThreadData_Blender, STileData_Blender>;

  // Holds a reference to each object given; one-off blenders keep no change memory.
  CTIEDocumentBlender(ITIETiled* image, ITIETiled* alpha, ITIETiled* mask, int oneOff);
  ~CTIEDocumentBlender() override;

  // Composes the tiles under the rectangle (document pixels, inclusive) from at most eight
  // layers (null entries take no part). The base layer's content is already in the blended
  // image (-1: none). The document, when given, hears of a pass that wrote anything. S_OK; a
  // one-off blender answers E_FAIL when a tile could not be written, E_OUTOFMEMORY without its
  // pool.
  HRESULT Blend(const RECT& rect, ITIEBlendableLayer* const* layers, int layerCount, const POINT* selectionPosition,
                ITIEAlpha* selection, int baseLayer, ITIEDocumentEvents* document);

  // The tiles the last pass recomposed and the mask tiles it wrote.
  int LastRecomposed() const { return last_recomposed_; }
  int LastMaskTiles() const { return last_mask_tiles_; }

 private:
  const int one_off_;
  ITIETiled* const image_;
  ITIETiled* const alpha_;
  ITIETiled* const mask_;
  CTIEDocumentBlenderVersionInfo* memory_ = nullptr;
  Pool* pool_ = nullptr;
  int last_recomposed_ = 0;
  int last_mask_tiles_ = 0;
};

// The tile kernels of 8-bit (0x803 with 0x801 alpha) and float (0x2004 with 0x2001) work.
void TIEComposeTile8u(const STIEBlendTileJob& job);
void TIEComposeTile32f(const STIEBlendTileJob& job);
