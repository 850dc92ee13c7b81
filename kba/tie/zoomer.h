// SPDX-License-Identifier: GPL-3.0-or-later
// The document's zoomer: keeps the zoomed display image (and its alpha) in step with the
// blended buffers, recomputing on worker threads only the zoomed tiles whose source tiles
// changed, with the selection shown as a tint or as the mask itself, blown-out highlights
// marked, or the colours converted to the monitor's profile.
#pragma once

#include <atomic>
#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_icm.h"
#include "kba/tie_document.h"
#include "kba/tie/linear_buffer.h"
#include "kba/tie/size_config.h"
#include "kba/tie/thread_pool.h"
#include "kba/tie/zoomer_version_info.h"

// What the zoomed tiles show besides the pixels: blow-out marks or the monitor transform.
class CTIEZoomDisplay {
 public:
  CTIEZoomDisplay() = default;
  CTIEZoomDisplay(const CTIEZoomDisplay&) = delete;
  CTIEZoomDisplay& operator=(const CTIEZoomDisplay&) = delete;
  ~CTIEZoomDisplay();

  // Each answers whether every tile must be computed again.
  bool SetBlowout(const STIEBlowoutDetectionConfig* config, bool modeChanged);
  bool SetColorManagement(const STIEColorManagementConfig* config, TIEImageBufferType type);
  // Marks blow-outs, or converts to the monitor's colours, in place.
  void Apply(void* pixels, int width, int height, int stride, TIEImageBufferType type) const;

 private:
  STIEBlowoutDetectionConfig blowout_{};
  STIEColorManagementConfig colour_{};
  uintptr_t serial_ = 0;
  TIEImageBufferType type_ = TIEImageBufferType_None;
  sKICMTransform* transform_ = nullptr;
  sRGBImageBits4ICM template_{};
};

class CTIEZoomerA : public CTIEReferenceable {
 public:
  struct STaskData_Zoomer;
  struct SThreadData_Zoomer {
    uint8_t* pScratch;
    size_t nCapacity;
  };
  struct STileData_Zoomer {
    int32_t x;
    int32_t y;
  };
  using Pool = CTIEThreadPool<STaskData_Zoomer, SThreadData_Zoomer, STileData_Zoomer>;

  explicit CTIEZoomerA(CTIEMemoryManager* memoryManager);
  ~CTIEZoomerA() override;

  // Recomputes the stale zoomed tiles under the zoomed rectangle from the blended buffers
  // (the mask with display modes 1 red outside, 2 blue inside, 3 the mask itself). E_INVALIDARG
  // without source or zoomed image, for unlike or float types or a mismatched alpha.
  HRESULT Update(ITIELinearBuffer* image, ITIELinearBuffer* alpha, ITIELinearBuffer* mask, int maskMode,
                 const SIZE& sourceSize, const RECT& sourceRect, ITIETiled* zoomed, ITIETiled* zoomedAlpha,
                 const SIZE& zoomedSize, const RECT& zoomedRect, int interpolation, ITIEDocumentEvents* document,
                 const STIEBlowoutDetectionConfig* blowout, const STIEColorManagementConfig* colour);
  // The tiles the last update computed.
  int LastTileCount() const { return last_tiles_; }

 private:
  HRESULT ZoomRect(const STIEImageDataBufferEx& image, const STIEImageDataBufferEx* alpha,
                   const STIEImageDataBufferEx* mask, int maskMode, const SIZE& sourceSize, ITIETiled* zoomed,
                   ITIETiled* zoomedAlpha, const SIZE& zoomedSize, const RECT& zoomedRect, int interpolation,
                   ITIEDocumentEvents* document, const STIEBlowoutDetectionConfig* blowout,
                   const STIEColorManagementConfig* colour);

  CTIEMemoryManager* const memory_;
  CTIEZoomerVersionInfoEx* versions_ = nullptr;
  CTIESizeConfig* config_ = nullptr;
  SIZE source_size_{};
  SIZE zoomed_size_{};
  int interpolation_ = -1;
  int mask_mode_ = 0;
  CTIEZoomDisplay display_;
  Pool* pool_ = nullptr;
  int last_tiles_ = 0;
};

// A plain tile-parallel resizer: scales one locked buffer into the tiles of a tiled object,
// optionally mirrored (the floating image layer fits its pixels with it). No change tracking,
// no mask, no notifications; every tile under the rectangle is computed.
class CTIEZoomer : public CTIEReferenceable {
 public:
  struct STaskData_Zoomer;
  struct SThreadData_Zoomer {};
  struct STileData_Zoomer {
    int32_t x;
    int32_t y;
  };
  using Pool = CTIEThreadPool<STaskData_Zoomer, SThreadData_Zoomer, STileData_Zoomer>;

  CTIEZoomer();
  ~CTIEZoomer() override;

  // E_INVALIDARG without source, for unlike or float types. The source description is a
  // locked buffer's size, type, stride and pixels.
  HRESULT Zoom(const STIEImageDataBufferEx* source, const SIZE& sourceSize, ITIETiled* target, const SIZE& targetSize,
               const RECT& targetRect, int mirrorX, int mirrorY, int interpolation,
               const STIEBlowoutDetectionConfig* blowout, const STIEColorManagementConfig* colour);
  int LastTileCount() const { return last_tiles_; }

 private:
  CTIESizeConfig* config_ = nullptr;
  SIZE source_size_{};
  TIEImageBufferType source_type_ = TIEImageBufferType_None;
  SIZE target_size_{};
  bool mirror_x_ = false;
  bool mirror_y_ = false;
  CTIEZoomDisplay display_;
  Pool* pool_ = nullptr;
  int last_tiles_ = 0;
};
