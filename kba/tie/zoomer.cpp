// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/zoomer.h"

#include <algorithm>
#include <new>

#include "kba/kim_blowouts.h"
#include "kba/tie/aligned_memory.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/color.h"
#include "kba/tie/convert_buffer.h"
#include "kba/tie/lookup_tables.h"
#include "kba/tie/memory_manager.h"
#include "platform/com/hresult.h"
#include "platform/ui/user.h"

// ---- CTIEZoomDisplay ----

CTIEZoomDisplay::~CTIEZoomDisplay() { KimICMFreeKICMTransform(transform_); }

bool CTIEZoomDisplay::SetBlowout(const STIEBlowoutDetectionConfig* config, bool modeChanged) {
  const bool on = config && config->bEnabled;
  bool all = modeChanged;
  if (on) {
    const auto flip = [](int32_t a, int32_t b) { return (a != 0) != (b != 0); };
    all = all || !blowout_.bEnabled || flip(config->bGrayOthers, blowout_.bGrayOthers) ||
          flip(config->bShowShadows, blowout_.bShowShadows) || flip(config->bShowChannels, blowout_.bShowChannels);
    blowout_ = *config;
  } else {
    all = all || blowout_.bEnabled;
    blowout_.bEnabled = 0;
  }
  return all;
}

bool CTIEZoomDisplay::SetColorManagement(const STIEColorManagementConfig* config, TIEImageBufferType type) {
  const bool on = config && config->bEnabled;
  bool rebuild;
  if (on) {
    const auto serial = reinterpret_cast<uintptr_t>(config->hImage ? KimGetImageUserData(config->hImage) : nullptr);
    rebuild = !colour_.bEnabled || (config->bSoftProof != 0) != (colour_.bSoftProof != 0) ||
              config->hWnd != colour_.hWnd || serial != serial_ || !transform_ || type != type_;
    colour_ = *config;
    serial_ = serial;
  } else {
    rebuild = colour_.bEnabled || type != type_;
    colour_.bEnabled = 0;
  }
  if (!rebuild) return false;
  type_ = type;
  KimICMFreeKICMTransform(transform_);
  template_ = sRGBImageBits4ICM{};
  if (!on) return true;
  switch (type) {
    case TIEImageBufferType_Gray8: template_.bitsPerPixel = 8; break;
    case TIEImageBufferType_BGR8: template_.bitsPerPixel = 24; break;
    case TIEImageBufferType_Gray16: template_.bitsPerPixel = 16; break;
    case TIEImageBufferType_BGR16: template_.bitsPerPixel = 48; break;
    default: return true;
  }
  template_.colorSpace = KimICMGetImageColorspace(colour_.hImage);
  if (template_.colorSpace == 2) {
    int size = 0;
    template_.profile = KimICMGetImageICCProfile(colour_.hImage, size);
    template_.profileSize = template_.profile && size == 0 ? KimICMGetProfileSize(template_.profile)
                                                           : static_cast<DWORD>(size);
  }
  HDC dc = GetDC(colour_.hWnd);
  transform_ = KimICMCreateKICMTransform(template_.profile, static_cast<int>(template_.profileSize), dc,
                                         colour_.bSoftProof);
  if (dc) ReleaseDC(colour_.hWnd, dc);
  return true;
}

void CTIEZoomDisplay::Apply(void* pixels, int width, int height, int stride, TIEImageBufferType type) const {
  if (blowout_.bEnabled) {
    const auto mark = type == TIEImageBufferType_BGR8    ? KIMDetectBlowOuts_24BGR
                      : type == TIEImageBufferType_BGR16 ? KIMDetectBlowOuts_48BGR
                                                         : nullptr;
    if (mark) {
      mark(width, height, static_cast<BYTE*>(pixels), stride, static_cast<BYTE*>(pixels), stride,
           blowout_.bGrayOthers, blowout_.bShowShadows, blowout_.bShowChannels);
    }
    return;
  }
  if (!transform_) return;
  sRGBImageBits4ICM bits = template_;
  bits.bits = pixels;
  bits.width = width;
  bits.height = height;
  bits.stride = stride;
  KimICMTransformImageBits(transform_, &bits, &bits);
}

// ---- CTIEZoomerA ----

struct CTIEZoomerA::STaskData_Zoomer {
  ITIEDocumentEvents* document;
  STIEImageDataBufferEx image;
  STIEImageDataBufferEx alpha;
  STIEImageDataBufferEx mask;
  bool hasAlpha;
  bool hasMask;
  CTIEZoomerVersionInfoEx* versions;
  bool allTiles;
  ITIETiled* zoomed;
  ITIETiled* zoomedAlpha;
  SIZE zoomedSize;
  const CTIESizeConfig* config;
  bool identity;
  int interpolation;
  int maskMode;
  std::atomic<int> tiles;
  const CTIEZoomDisplay* display;
};

namespace {

using Task = CTIEZoomerA::STaskData_Zoomer;
using Scratch = CTIEZoomerA::SThreadData_Zoomer;

void* At(const STIEImageDataBufferEx& buffer, int x, int y) {
  return static_cast<uint8_t*>(buffer.pData) + static_cast<ptrdiff_t>(y) * buffer.nStride +
         static_cast<ptrdiff_t>(x) * TIEBytesPerPixel(buffer.eType);
}

STIEResampleSource Source(const STIEImageDataBufferEx& buffer) {
  return STIEResampleSource{buffer.eType, buffer.nStride, buffer.pData};
}

// Resamples a block with the run's kernel, demultiplying by the alpha when one is given.
void Resample(const CTIESizeConfig& config, int interpolation, const STIEImageDataBufferEx& source,
              const STIEImageDataBufferEx* alpha, const STIEResampleBlock& out, const STIEResampleBlock* out_alpha) {
  const STIEResampleSource from = Source(source);
  const bool nearest = interpolation == TIEInterpolation_Nearest;
  const bool bilinear = interpolation == TIEInterpolation_Bilinear;
  if (alpha) {
    const STIEResampleSource a = Source(*alpha);
    if (nearest) config.ResampleNearestDemultiply(from, a, out, *out_alpha);
    else if (bilinear) config.ResampleBilinearDemultiply(from, a, out, *out_alpha);
    else config.ResampleBoxDemultiply(from, a, out, *out_alpha);
    return;
  }
  if (nearest) config.ResampleNearest(from, out);
  else if (bilinear) config.ResampleBilinear(from, out);
  else config.ResampleBox(from, out);
}

// Area average serves reduction only: enlarging in either direction takes bilinear instead.
int RunInterpolation(int interpolation, const SIZE& source, const SIZE& zoomed) {
  const bool enlarging = zoomed.cx > source.cx || zoomed.cy > source.cy;
  return interpolation == TIEInterpolation_Box && enlarging ? TIEInterpolation_Bilinear : interpolation;
}

// The types a zoomer accepts: equal integer types of source and target.
bool ZoomableTypes(TIEImageBufferType source, ITIETiled* target) {
  return target && source == target->GetBufferType() && source != TIEImageBufferType_GrayF &&
         source != TIEImageBufferType_RGBAF;
}

uint8_t P(uint32_t a, uint32_t b) { return TIELookupTables.MulTable[a][b]; }
// 255 · a / b rounded and capped; 0 for b = 0.
uint8_t Q(uint32_t a, uint32_t b) { return TIELookupTables.QuotientTable[b][a]; }

// The selection tints of display modes 1 (red outside) and 2 (blue inside), one pixel.
void Tint8(uint8_t* p, uint8_t* alpha, uint32_t m, int mode) {
  const uint32_t n = m / 2;
  if (mode == 1) {
    const uint32_t o = 127 - n;
    if (!alpha) {
      const uint32_t k = 128 + n;
      p[0] = P(p[0], k), p[1] = P(p[1], k), p[2] = static_cast<uint8_t>(P(p[2], k) + o);
      return;
    }
    const uint32_t c = P(*alpha, 128 + n), total = c + o;
    p[0] = Q(P(p[0], c), total), p[1] = Q(P(p[1], c), total), p[2] = Q(P(p[2], c) + o, total);
    *alpha = static_cast<uint8_t>(total);
    return;
  }
  if (!alpha) {
    const uint32_t k = 255 - n;
    p[0] = static_cast<uint8_t>(n + P(p[0], k)), p[1] = P(p[1], k), p[2] = P(p[2], k);
    return;
  }
  const uint32_t c = P(*alpha, 255 - n), total = c + n;
  p[0] = Q(P(p[0], c) + n, total), p[1] = Q(P(p[1], c), total), p[2] = Q(P(p[2], c), total);
  *alpha = static_cast<uint8_t>(total);
}

void Tint16(uint16_t* p, uint16_t* alpha, uint64_t m, int mode) {
  const uint64_t n = m / 2;
  const auto set = [&](uint64_t b, uint64_t g, uint64_t r) {
    p[0] = static_cast<uint16_t>(b), p[1] = static_cast<uint16_t>(g), p[2] = static_cast<uint16_t>(r);
  };
  if (mode == 1) {
    const uint64_t o = 32767 - n;
    if (!alpha) {
      const uint64_t f = 32768 + n;
      set(p[0] * f / 65535, p[1] * f / 65535, p[2] * f / 65535 + o);
      return;
    }
    const uint64_t c = (32768 + n) * *alpha / 65535, total = o + c;
    if (total == 0) set(0, 0, 0);
    else set(p[0] * c / total, p[1] * c / total, (p[2] * c / 65535 + o) * 65535 / total);
    *alpha = static_cast<uint16_t>(total);
    return;
  }
  if (!alpha) {
    const uint64_t g = 65535 - n;
    set(n + p[0] * g / 65535, p[1] * g / 65535, p[2] * g / 65535);
    return;
  }
  const uint64_t t = (65535 - n) * *alpha, total = n + t / 65535;
  if (total == 0) {
    set(0, 0, 0);
  } else {
    const uint64_t c = t / 65535;
    set((n + p[0] * c / 65535) * 65535 / total, p[1] * c / total, p[2] * c / total);
  }
  *alpha = static_cast<uint16_t>(total);
}

// Shows the selection mask over (modes 1 and 2) or instead of (mode 3) the locked tiles.
void Overlay(const Task& task, const STIETileBuffer& tile, STIETileBuffer* tile_alpha, const uint8_t* mask,
             int mask_stride) {
  const TIEImageBufferType type = task.zoomed->GetBufferType();
  if (task.maskMode == 3) {
    if (task.mask.eType == type) {
      BufferOp_Copy(mask, mask_stride, tile.pData, tile.nStride, tile.nWidth, tile.nHeight, type);
    } else {
      ConvertBuffer(const_cast<uint8_t*>(mask), mask_stride, task.mask.eType, tile.pData, tile.nStride, type,
                    tile.nWidth, tile.nHeight);
    }
    if (tile_alpha) {
      BufferOp_SetC(STIEColor(1.0f, 1.0f), tile_alpha->pData, tile_alpha->nStride, tile.nWidth, tile.nHeight,
                    task.zoomedAlpha->GetBufferType());
    }
    return;
  }
  if (type != TIEImageBufferType_BGR8 && type != TIEImageBufferType_BGR16) return;  // grey: no tint
  for (int y = 0; y < tile.nHeight; ++y) {
    auto* row = static_cast<uint8_t*>(tile.pData) + static_cast<ptrdiff_t>(y) * tile.nStride;
    auto* alpha_row = tile_alpha ? static_cast<uint8_t*>(tile_alpha->pData) + static_cast<ptrdiff_t>(y) * tile_alpha->nStride
                                 : nullptr;
    const uint8_t* mask_row = mask + static_cast<ptrdiff_t>(y) * mask_stride;
    for (int x = 0; x < tile.nWidth; ++x) {
      if (type == TIEImageBufferType_BGR8) {
        Tint8(row + 3 * x, alpha_row ? alpha_row + x : nullptr, mask_row[x], task.maskMode);
      } else {
        Tint16(reinterpret_cast<uint16_t*>(row) + 3 * x,
               alpha_row ? reinterpret_cast<uint16_t*>(alpha_row) + x : nullptr,
               reinterpret_cast<const uint16_t*>(mask_row)[x], task.maskMode);
      }
    }
  }
}

void ZoomTile(Task* task, Scratch* scratch, const CTIEZoomerA::STileData_Zoomer& item) {
  const bool want_mask = task->hasMask;
  const bool want_image = !(task->hasMask && task->maskMode == 3);
  if (!task->allTiles && task->versions) {
    int image_stale = 0, mask_stale = 0;
    if (want_image) task->versions->IsImageTileStale(item.x, item.y, &image_stale);
    if (want_mask) task->versions->IsMaskTileStale(item.x, item.y, &mask_stale);
    if (!image_stale && !mask_stale) return;
  }
  STIETileBuffer tile, tile_alpha;
  if (FAILED(task->zoomed->LockTileBuffer(item.x, item.y, tile, TIEAccess_Overwrite))) return;
  if (task->zoomedAlpha &&
      FAILED(task->zoomedAlpha->LockTileBuffer(item.x, item.y, tile_alpha, TIEAccess_Overwrite))) {
    task->zoomed->ReleaseTileBuffer(tile);
    return;
  }
  STIETileBuffer* alpha_tile = task->zoomedAlpha ? &tile_alpha : nullptr;
  ++task->tiles;
  const TIEImageBufferType type = task->zoomed->GetBufferType();
  if (want_image) {
    if (task->identity && alpha_tile) {
      BufferOp_DemultiplyCopy(At(task->image, tile.x, tile.y), task->image.nStride, At(task->alpha, tile.x, tile.y),
                              task->alpha.nStride, tile.pData, tile.nStride, tile_alpha.pData, tile_alpha.nStride,
                              tile.nWidth, tile.nHeight, type);
    } else if (task->identity) {
      BufferOp_Copy(At(task->image, tile.x, tile.y), task->image.nStride, tile.pData, tile.nStride, tile.nWidth,
                    tile.nHeight, type);
    } else {
      const STIEResampleBlock out{tile.x, tile.y, tile.nWidth, tile.nHeight, tile.nStride, tile.pData};
      const STIEResampleBlock out_alpha{tile.x, tile.y, tile.nWidth, tile.nHeight, tile_alpha.nStride,
                                        tile_alpha.pData};
      Resample(*task->config, task->interpolation, task->image, alpha_tile ? &task->alpha : nullptr, out,
               alpha_tile ? &out_alpha : nullptr);
    }
    task->display->Apply(tile.pData, tile.nWidth, tile.nHeight, tile.nStride, type);
  }
  if (want_mask) {
    const int pixel = TIEBytesPerPixel(task->mask.eType);
    const uint8_t* mask = nullptr;
    int mask_stride = 0;
    if (task->identity) {
      mask = static_cast<const uint8_t*>(At(task->mask, tile.x, tile.y));
      mask_stride = task->mask.nStride;
    } else {
      const size_t bytes = static_cast<size_t>(4096) * pixel;
      if (scratch->nCapacity < bytes) {
        TIEAlignedFree(scratch->pScratch);
        scratch->pScratch = static_cast<uint8_t*>(TIEAlignedAlloc(bytes));
        scratch->nCapacity = scratch->pScratch ? bytes : 0;
      }
      if (scratch->pScratch) {
        mask_stride = 64 * pixel;
        Resample(*task->config, task->interpolation, task->mask, nullptr,
                 STIEResampleBlock{tile.x, tile.y, tile.nWidth, tile.nHeight, mask_stride, scratch->pScratch}, nullptr);
        mask = scratch->pScratch;
      }
    }
    if (mask) Overlay(*task, tile, alpha_tile, mask, mask_stride);
  }
  if (alpha_tile) task->zoomedAlpha->ReleaseTileBuffer(tile_alpha);
  task->zoomed->ReleaseTileBuffer(tile);
  if (task->versions) {
    task->versions->SetImageTileFresh(item.x, item.y, 1);
    task->versions->SetMaskTileFresh(item.x, item.y, 1);
  }
  if (task->document) {
    int position[2] = {item.x, item.y};
    task->document->RaiseCallback(TIECallback_ZoomedTileDone, position);
  }
}

}  // namespace

CTIEZoomerA::CTIEZoomerA(CTIEMemoryManager* memoryManager)
    : CTIEReferenceable(L"TIE\\TIEZoomer", 0), memory_(memoryManager) {
  if (memory_) memory_->AddRef();
  Pool::Callbacks callbacks;
  callbacks.InitThreadData = [](SThreadData_Zoomer* scratch) { *scratch = SThreadData_Zoomer{}; };
  callbacks.ProcessTile = ZoomTile;
  callbacks.FreeThreadData = [](SThreadData_Zoomer* scratch) {
    TIEAlignedFree(scratch->pScratch);
    *scratch = SThreadData_Zoomer{};
  };
  pool_ = new (std::nothrow) Pool(-1, "TIEZoom", callbacks);
}

CTIEZoomerA::~CTIEZoomerA() {
  if (pool_) pool_->Release();
  if (versions_) versions_->Release();
  if (config_) config_->Release();
  if (memory_) memory_->Release();
}

HRESULT CTIEZoomerA::Update(ITIELinearBuffer* image, ITIELinearBuffer* alpha, ITIELinearBuffer* mask, int maskMode,
                            const SIZE& sourceSize, const RECT& sourceRect, ITIETiled* zoomed, ITIETiled* zoomedAlpha,
                            const SIZE& zoomedSize, const RECT& zoomedRect, int interpolation,
                            ITIEDocumentEvents* document, const STIEBlowoutDetectionConfig* blowout,
                            const STIEColorManagementConfig* colour) {
  if (!image) return E_INVALIDARG;
  if (!versions_) versions_ = new (std::nothrow) CTIEZoomerVersionInfoEx(zoomedSize.cx, zoomedSize.cy);
  if (versions_) versions_->Update(zoomedSize, image, alpha, mask, sourceRect);
  STIEImageDataBufferEx image_buffer, alpha_buffer, mask_buffer;
  if (const HRESULT status = image->LockBuffer(image_buffer); FAILED(status)) return status;
  const bool use_alpha = alpha && zoomedAlpha;
  if (use_alpha) {
    if (const HRESULT status = alpha->LockBuffer(alpha_buffer); FAILED(status)) {
      image->UnlockBuffer();
      return status;
    }
  }
  const bool use_mask = mask && maskMode != 0;
  if (use_mask) {
    if (const HRESULT status = mask->LockBuffer(mask_buffer); FAILED(status)) {
      if (use_alpha) alpha->UnlockBuffer();
      image->UnlockBuffer();
      return status;
    }
  }
  const HRESULT status =
      ZoomRect(image_buffer, use_alpha ? &alpha_buffer : nullptr, use_mask ? &mask_buffer : nullptr,
               use_mask ? maskMode : 0, sourceSize, zoomed, use_alpha ? zoomedAlpha : nullptr, zoomedSize, zoomedRect,
               interpolation, document, blowout, colour);
  if (use_mask) mask->UnlockBuffer();
  if (use_alpha) alpha->UnlockBuffer();
  image->UnlockBuffer();
  return status;
}

HRESULT CTIEZoomerA::ZoomRect(const STIEImageDataBufferEx& image, const STIEImageDataBufferEx* alpha,
                              const STIEImageDataBufferEx* mask, int maskMode, const SIZE& sourceSize,
                              ITIETiled* zoomed, ITIETiled* zoomedAlpha, const SIZE& zoomedSize,
                              const RECT& zoomedRect, int interpolation, ITIEDocumentEvents* document,
                              const STIEBlowoutDetectionConfig* blowout, const STIEColorManagementConfig* colour) {
  last_tiles_ = 0;
  if (!ZoomableTypes(image.eType, zoomed)) return E_INVALIDARG;
  if (alpha && zoomedAlpha) {
    const auto alpha_type = static_cast<TIEImageBufferType>((image.eType & 0xFF00u) | 1u);
    if (alpha->eType != zoomedAlpha->GetBufferType() || alpha->eType != alpha_type) return E_INVALIDARG;
  } else {
    alpha = nullptr;
    zoomedAlpha = nullptr;
  }
  bool all = display_.SetBlowout(blowout, maskMode != mask_mode_);
  mask_mode_ = maskMode;
  all = display_.SetColorManagement(colour, image.eType) || all;
  if (config_ && (config_->SourceSize().cx != sourceSize.cx || config_->SourceSize().cy != sourceSize.cy ||
                  config_->ZoomSize().cx != zoomedSize.cx || config_->ZoomSize().cy != zoomedSize.cy)) {
    config_->Release();
    config_ = nullptr;
  }
  if (!config_) {
    config_ = new (std::nothrow) CTIESizeConfig(sourceSize, zoomedSize, 0, 0);
    if (!config_) return E_OUTOFMEMORY;
    all = true;
  }
  all = all || interpolation != interpolation_;
  interpolation_ = interpolation;
  auto task = std::make_unique<STaskData_Zoomer>();
  task->document = document;
  task->image = image;
  task->hasAlpha = alpha != nullptr;
  if (alpha) task->alpha = *alpha;
  task->hasMask = mask != nullptr;
  if (mask) task->mask = *mask;
  task->versions = versions_;
  task->allTiles = all;
  task->zoomed = zoomed;
  task->zoomedAlpha = zoomedAlpha;
  task->zoomedSize = zoomedSize;
  task->config = config_;
  task->identity = zoomedSize.cx == sourceSize.cx && zoomedSize.cy == sourceSize.cy;
  task->interpolation = RunInterpolation(interpolation, sourceSize, zoomedSize);
  task->maskMode = maskMode;
  task->display = &display_;
  RECT tiles;
  if (!TIETilesUnder(zoomedRect, zoomedSize.cx, zoomedSize.cy, &tiles) || !pool_) return S_OK;
  pool_->RunTiles(task.get(), tiles, [](LONG x, LONG y) { return STileData_Zoomer{x, y}; });
  last_tiles_ = task->tiles;
  return S_OK;
}

// ---- CTIEZoomer ----

struct CTIEZoomer::STaskData_Zoomer {
  STIEImageDataBufferEx source;
  ITIETiled* target;
  SIZE targetSize;
  const CTIESizeConfig* config;
  bool identity;
  bool mirrorX;
  bool mirrorY;
  int interpolation;
  std::atomic<int> tiles;
  const CTIEZoomDisplay* display;
};

namespace {

void ZoomPlainTile(CTIEZoomer::STaskData_Zoomer* task, CTIEZoomer::SThreadData_Zoomer*,
                   const CTIEZoomer::STileData_Zoomer& item) {
  STIETileBuffer tile;
  if (FAILED(task->target->LockTileBuffer(item.x, item.y, tile, TIEAccess_Overwrite))) return;
  ++task->tiles;
  const TIEImageBufferType type = task->target->GetBufferType();
  if (task->identity) {
    const int x = task->mirrorX ? task->targetSize.cx - tile.x - tile.nWidth : tile.x;
    const int y = task->mirrorY ? task->targetSize.cy - tile.y - tile.nHeight : tile.y;
    BufferOp_Mirror(At(task->source, x, y), task->source.nStride, tile.pData, tile.nStride, tile.nWidth,
                    tile.nHeight, type, task->mirrorX, task->mirrorY);
  } else {
    Resample(*task->config, task->interpolation, task->source, nullptr,
             STIEResampleBlock{tile.x, tile.y, tile.nWidth, tile.nHeight, tile.nStride, tile.pData}, nullptr);
  }
  task->display->Apply(tile.pData, tile.nWidth, tile.nHeight, tile.nStride, type);
  task->target->ReleaseTileBuffer(tile);
}

}  // namespace

CTIEZoomer::CTIEZoomer() : CTIEReferenceable(L"TIE\\TIEZoomer", 0) {
  Pool::Callbacks callbacks;
  callbacks.ProcessTile = ZoomPlainTile;
  pool_ = new (std::nothrow) Pool(-1, "TIEZoom", callbacks);
}

CTIEZoomer::~CTIEZoomer() {
  if (pool_) pool_->Release();
  if (config_) config_->Release();
}

HRESULT CTIEZoomer::Zoom(const STIEImageDataBufferEx* source, const SIZE& sourceSize, ITIETiled* target,
                         const SIZE& targetSize, const RECT& targetRect, int mirrorX, int mirrorY, int interpolation,
                         const STIEBlowoutDetectionConfig* blowout, const STIEColorManagementConfig* colour) {
  last_tiles_ = 0;
  if (!source || !ZoomableTypes(source->eType, target)) return E_INVALIDARG;
  display_.SetBlowout(blowout, false);
  display_.SetColorManagement(colour, source->eType);
  const bool identity = targetSize.cx == sourceSize.cx && targetSize.cy == sourceSize.cy;
  const bool same = source_size_.cx == sourceSize.cx && source_size_.cy == sourceSize.cy &&
                    target_size_.cx == targetSize.cx && target_size_.cy == targetSize.cy &&
                    source_type_ == source->eType && mirror_x_ == (mirrorX != 0) && mirror_y_ == (mirrorY != 0);
  if (!same && config_) {
    config_->Release();
    config_ = nullptr;
  }
  source_size_ = sourceSize;
  target_size_ = targetSize;
  source_type_ = source->eType;
  mirror_x_ = mirrorX != 0;
  mirror_y_ = mirrorY != 0;
  if (!config_ && !identity) {
    config_ = new (std::nothrow) CTIESizeConfig(sourceSize, targetSize, mirrorX, mirrorY);
    if (!config_) return E_OUTOFMEMORY;
  }
  auto task = std::make_unique<STaskData_Zoomer>();
  task->source = *source;
  task->target = target;
  task->targetSize = targetSize;
  task->config = config_;
  task->identity = identity;
  task->mirrorX = mirror_x_;
  task->mirrorY = mirror_y_;
  task->interpolation = RunInterpolation(interpolation, sourceSize, targetSize);
  task->display = &display_;
  RECT tiles;
  if (!TIETilesUnder(targetRect, targetSize.cx, targetSize.cy, &tiles) || !pool_) return S_OK;
  pool_->RunTiles(task.get(), tiles, [](LONG x, LONG y) { return STileData_Zoomer{x, y}; });
  last_tiles_ = task->tiles;
  return S_OK;
}
