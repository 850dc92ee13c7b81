// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary layer blender: lays a painting temporary layer (brush strokes, a fill, a filter
// result, a graduated filter) over the background into a document-size image and alpha, limited
// by the selection and the stroke mask. It remembers the stamps of every input and what each
// output tile was computed from, so a pass recomputes only the tiles whose inputs changed.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/tie/image.h"
#include "kba/tie/temporary_layer.h"
#include "kba/tie/thread_pool.h"
#include "kba/tie/version_info.h"
#include "kba/tie_objects.h"

class CTIETemporaryLayerBlenderVersionInfo : public CTIEReferenceable {
 public:
  // The six output tile state arrays and what marks them.
  enum EState : int {
    kBackground = 0,       // value: the background was read (0/1); background image changes
    kBackgroundAlpha = 1,  // value: its coverage; background alpha changes
    kSelection = 2,        // value: its coverage; selection changes
    kLayer = 3,            // value: the layer took part (0/1) with the other fields; layer image changes
    kLayerAlpha = 4,       // value: its coverage; layer alpha changes
    kStrokeMask = 5,       // value: its coverage; stroke mask changes
    kStates = 6,
  };
  struct STileState {
    int32_t valid = 0;
    int32_t value = 0;
    int32_t composition = 0;
    uint32_t blendMode = 0;
    float opacity = 0.0f;
  };

  CTIETemporaryLayerBlenderVersionInfo(int width, int height);

  // Bring an entry up to date for a pass over the rectangle (output pixels) before the workers
  // run; a null image empties the entry. E_INVALIDARG, the entry unchanged, for an alpha or mask
  // of another size than its image. With `outputsNew` the background's stamps are taken as they
  // are and every background record becomes valid with value 1 (the new outputs are copies).
  HRESULT TrackBackground(ITIETiled* image, ITIETiled* alpha, int outputsNew, const RECT& rect);
  HRESULT TrackSelection(ITIETiled* selection, POINT position, const RECT& rect);
  HRESULT TrackLayer(ITIETiled* image, ITIETiled* alpha, ITIETiled* mask, POINT position, const RECT& rect);

  // 1 when the record is invalid (needs a recompute), with the cached values. A tile outside the
  // grid answers 0 with value 0 (background and layer) or 1 (the coverages); Set ignores it.
  int GetState(EState which, int tx, int ty, STileState* cached);
  void SetState(EState which, int tx, int ty, int validBits, const STileState& values);

 private:
  // One input: its geometry in the output, and for each of up to three objects of its size (an
  // image, its alpha, a mask) whether it is there and its tile stamps.
  struct SEntry {
    bool valid = false;
    POINT position{};
    int width = 0;
    int height = 0;
    bool present[3]{};
    STIESourceVersions versions[3];
  };
  HRESULT Track(SEntry& entry, ITIETiled* const* objects, const EState* states, int count, POINT position,
                const RECT& rect);
  void MarkEntry(const SEntry& entry, const EState* states, int count);

  const int width_;
  const int height_;
  SEntry background_;
  SEntry selection_;
  SEntry layer_;
  CTIETileStates<STileState> states_[kStates];
};

class CTIETemporaryLayerBlender : public CTIEReferenceable {
 public:
  struct STaskData_Blender;
  struct SThreadData_Blender {
    uint8_t* pBackground;
    uint8_t* pBackgroundAlpha;
    uint8_t* pLayer;
    uint8_t* pLayerAlpha;
    uint8_t* pStrokeMask;
    uint8_t* pSelection;
    uint8_t* pOutput;
    uint8_t* pOutputAlpha;
    uint8_t* pColorScratch;
    uint8_t* pAlphaScratch;
  };
  struct STileData_Blender {
    int32_t x;
    int32_t y;
  };
  using Pool = CTIEThreadPool<STaskData_Blender, SThreadData_Blender, STileData_Blender>;

  // Holds a reference to each object given (the output alpha and background alpha may be null).
  CTIETemporaryLayerBlender(ITIETiled* outputImage, ITIEAlpha* outputAlpha, ITIETiled* backgroundImage,
                            ITIEAlpha* backgroundAlpha);
  ~CTIETemporaryLayerBlender() override;

  // Lays the layer over the background in the tiles under the rectangle (document pixels,
  // inclusive). `outputsNew` tells that the outputs were just copied from the background.
  // E_UNEXPECTED for an output alpha of another size than the output image, E_OUTOFMEMORY
  // without the pool or the change memory, E_FAIL when a tile could not be computed or written
  // (the other tiles are done); S_OK otherwise.
  HRESULT Blend(int outputsNew, const RECT& rect, CTIETemporaryLayer* layer, POINT selectionPosition,
                ITIEAlpha* selection);

  // The tiles the last pass recomputed.
  int LastRecomputed() const { return last_recomputed_; }

 private:
  ITIETiled* const output_image_;
  ITIEAlpha* const output_alpha_;
  ITIETiled* const background_image_;
  ITIEAlpha* const background_alpha_;
  CTIETemporaryLayerBlenderVersionInfo* versions_ = nullptr;
  Pool* pool_ = nullptr;
  int last_recomputed_ = 0;
};
