// SPDX-License-Identifier: GPL-3.0-or-later
// The layers' drop shadow: an 8-bit shadow alpha over a tile manager of the effect's own, and a
// one-colour image that is a single fill tile. A shadow tile whose source is uniform becomes a
// shared constant tile; only partial regions are box-blurred, and the content is cut out of
// the tiles under it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/buffer_operations.h"
#include "kba/tie/image.h"
#include "kba/tie/layers.h"
#include "kba/tie/tile_manager.h"
#include "kba/tie/version_info.h"
#include "platform/ipp/ippi.h"
#include "platform/ipp/ippi_filter_pattern.h"
#include "platform/ipp/ippi_set_mirror_not.h"

namespace {

constexpr const wchar_t* kName = L"TIE\\TIELayer";

// A zeroed 8-bit, 64-byte aligned buffer freed with the object.
struct MaskBuffer {
  MaskBuffer(int width, int height)
      : width(width), height(height), data(static_cast<uint8_t*>(TIEAlignedAlloc(static_cast<size_t>(width) * height))) {}
  ~MaskBuffer() { TIEAlignedFree(data); }
  MaskBuffer(const MaskBuffer&) = delete;
  MaskBuffer& operator=(const MaskBuffer&) = delete;

  const int width, height;
  uint8_t* const data;
};

// The alpha's pixels under `rect` (content coordinates) into the buffer's top-left part as 8 bits;
// what lies outside the alpha is 0.
void CopyAlpha(ITIEAlpha* alpha, const RECT& rect, MaskBuffer& buffer) {
  const RECT clipped{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                     std::min<LONG>(rect.right, alpha->GetWidth() - 1),
                     std::min<LONG>(rect.bottom, alpha->GetHeight() - 1)};
  const bool whole = clipped.left == rect.left && clipped.top == rect.top && clipped.right == rect.right &&
                     clipped.bottom == rect.bottom;
  if (!whole) std::memset(buffer.data, 0, static_cast<size_t>(buffer.width) * buffer.height);
  if (clipped.right < clipped.left || clipped.bottom < clipped.top) return;
  STIEImageDataBufferEx out =
      TIEDescribeBuffer(buffer.data, buffer.width, buffer.width, buffer.height, TIEImageBufferType_Gray8,
                        POINT{clipped.left, clipped.top});
  out.rcROI = RECT{clipped.left - rect.left, clipped.top - rect.top, clipped.right - rect.left,
                   clipped.bottom - rect.top};
  alpha->CopyRect(&out, 0);
}

}  // namespace

STIEShadowGeometry TIEShadowGeometry(const STIELayer_EffectsInfo& effects) {
  const double angle = (static_cast<double>(effects.fAngle) - 90.0) * 0.017453292519943295;
  return {(effects.nSize + 63) / 64 * 64,
          POINT{static_cast<LONG>(std::cos(angle) * effects.nDistance + 0.5),
                static_cast<LONG>(std::sin(angle) * effects.nDistance + 0.5)}};
}

void CTIELayerBase::ReleaseShadow() {
  if (shadow_alpha_) shadow_alpha_->Release();
  if (shadow_colour_) shadow_colour_->Release();
  if (effect_tiles_) effect_tiles_->Release();
  shadow_alpha_ = nullptr;
  shadow_colour_ = nullptr;
  effect_tiles_ = nullptr;
}

HRESULT CTIELayerBase::FillEffectSublayer(STIEBlendSublayer* sublayer) {
  if (!effects_.bEnabled) {
    ReleaseShadow();
    *sublayer = STIEBlendSublayer{};
    return S_FALSE;
  }
  STIEBlendSublayer content{};
  const HRESULT status = FillContentSublayer(&content);
  if (FAILED(status) || !content.bEnabled || !content.pImage) {
    if (content.pImage) content.pImage->Release();
    if (content.pAlpha) content.pAlpha->Release();
    return status;
  }
  const STIEShadowGeometry g = TIEShadowGeometry(effects_);
  const int s = effects_.nSize;
  const SIZE shadow{content.pImage->GetWidth() + s + g.margin, content.pImage->GetHeight() + s + g.margin};
  bool colour_changed = true, geometry_changed = true;
  if (shadow_alpha_) {
    colour_changed = effects_.crColor != computed_.crColor;
    geometry_changed = !(effects_.nSize == computed_.nSize && effects_.nDistance == computed_.nDistance &&
                         effects_.fAngle == computed_.fAngle);
    if (shadow_alpha_->GetWidth() != shadow.cx || shadow_alpha_->GetHeight() != shadow.cy) ReleaseShadow();
  }
  HRESULT result = S_OK;
  if (!effect_tiles_) {
    auto* owner = dynamic_cast<ITIEObjectWTM*>(content.pAlpha ? static_cast<ITIETiled*>(content.pAlpha)
                                                              : content.pImage);
    CTIETileManager* tiles = owner ? owner->GetTileManager() : nullptr;
    effect_tiles_ = tiles ? new (std::nothrow) CTIETileManager(tiles->MemoryManager(), tiles->SparseTileManager(),
                                                               kName, 374)
                          : nullptr;
    if (!effect_tiles_) result = E_OUTOFMEMORY;
  }
  if (SUCCEEDED(result) && !shadow_alpha_) {
    auto* alpha = new (std::nothrow)
        CTIEAlpha(STIEManagers{nullptr, effect_tiles_}, shadow.cx, shadow.cy, TIEImageBufferType_Gray8, kName, 383);
    if (alpha && alpha->GetWidth()) {
      shadow_alpha_ = alpha;
      geometry_changed = true;
    } else {
      if (alpha) alpha->Release();
      result = E_OUTOFMEMORY;
    }
  }
  if (SUCCEEDED(result)) result = ComputeShadow(content, g.margin, g.offset, geometry_changed);
  if (SUCCEEDED(result) && (!shadow_colour_ || colour_changed)) {
    if (!shadow_colour_) {
      auto* image = new (std::nothrow)
          CTIEImage(STIEManagers{nullptr, effect_tiles_}, shadow.cx, shadow.cy, TIEImageBufferType_BGR8, kName, 661);
      if (image && image->GetWidth()) {
        shadow_colour_ = image;
      } else {
        if (image) image->Release();
        result = E_OUTOFMEMORY;
      }
    }
    STIETileBuffer fill;
    if (SUCCEEDED(result) && SUCCEEDED(shadow_colour_->LockStorageBuffer(TIEStorage_Fill, fill, TIEAccess_Overwrite))) {
      BufferOp_SetC(STIEColor(effects_.crColor, uint8_t{255}), fill.pData, fill.nStride, kTIETileSide, kTIETileSide,
                    TIEImageBufferType_BGR8);
      shadow_colour_->ReleaseTileBuffer(fill);
      shadow_colour_->AssignAllTilesStorage(TIEStorage_Fill);
    }
  }
  content.pImage->Release();
  if (content.pAlpha) content.pAlpha->Release();
  if (FAILED(result)) {
    ReleaseShadow();
    *sublayer = STIEBlendSublayer{};
    return result;
  }
  if (versions_) versions_->SetAllValid(1, 1, 1);
  *sublayer = content;
  sublayer->pImage = shadow_colour_;
  sublayer->pAlpha = shadow_alpha_;
  shadow_colour_->AddRef();
  shadow_alpha_->AddRef();
  sublayer->x = content.x + g.offset.x - g.margin;
  sublayer->y = content.y + g.offset.y - g.margin;
  sublayer->nWidth = shadow.cx;
  sublayer->nHeight = shadow.cy;
  sublayer->fOpacity = effects_.bRelativeOpacity ? content.fOpacity * effects_.fOpacity : effects_.fOpacity;
  sublayer->eBlendMode = effects_.eBlendMode;
  sublayer->bPremultiplied = 0;
  computed_ = effects_;
  return status;
}

HRESULT CTIELayerBase::ComputeShadow(const STIEBlendSublayer& content, int margin, POINT offset,
                                     bool geometryChanged) {
  const int s = effects_.nSize;
  ITIEAlpha* alpha = content.pAlpha;
  MaskBuffer source(2 * s + kTIETileSide, 2 * s + kTIETileSide), cut(kTIETileSide, kTIETileSide);
  if (!source.data || !cut.data) return E_OUTOFMEMORY;
  const int columns = shadow_alpha_->GetTileCountX(), rows = shadow_alpha_->GetTileCountY();
  for (int ty = 0; ty < rows; ++ty) {
    for (int tx = 0; tx < columns; ++tx) {
      const LONG x = tx * kTIETileSide - margin, y = ty * kTIETileSide - margin;
      const LONG right = std::min<LONG>((tx + 1) * kTIETileSide, shadow_alpha_->GetWidth()) - 1 - margin;
      const LONG bottom = std::min<LONG>((ty + 1) * kTIETileSide, shadow_alpha_->GetHeight()) - 1 - margin;
      const RECT around{x - s, y - s, right + s, bottom + s};
      const bool changed = geometryChanged || !versions_ || versions_->IsRectInvalid(1, around, 0, 1);
      if (!changed) continue;
      const RECT under{x + offset.x, y + offset.y, right + offset.x, bottom + offset.y};
      const ETIEAlphaCoverage covered = alpha ? alpha->GetAlphaCoverage(under) : TIEAlphaCoverage_Full;
      if (!alpha || covered == TIEAlphaCoverage_Full) {
        shadow_alpha_->AssignTileStorage(tx, ty, TIEStorage_Zero);
        continue;
      }
      const ETIEAlphaCoverage blurred = alpha->GetAlphaCoverage(around);
      if (blurred != TIEAlphaCoverage_Partial) {
        shadow_alpha_->AssignTileStorage(tx, ty, blurred == TIEAlphaCoverage_Full ? TIEStorage_Full : TIEStorage_Zero);
        if (covered == TIEAlphaCoverage_None) continue;
      }
      STIETileBuffer tile;
      const int access = blurred == TIEAlphaCoverage_Partial ? TIEAccess_Overwrite : TIEAccess_Modify;
      if (FAILED(shadow_alpha_->LockTileBuffer(tx, ty, tile, access))) continue;
      auto* pixels = static_cast<Ipp8u*>(tile.pData);
      const IppiSize region{tile.nWidth, tile.nHeight};
      if (blurred == TIEAlphaCoverage_Partial) {
        CopyAlpha(alpha, around, source);
        ippiFilterBox_8u_C1R(source.data + static_cast<ptrdiff_t>(s) * source.width + s, source.width, pixels,
                             tile.nStride, region, IppiSize{2 * s + 1, 2 * s + 1}, IppiPoint{s, s});
      }
      if (covered == TIEAlphaCoverage_Partial) {
        CopyAlpha(alpha, under, cut);
        ippiNot_8u_C1IR(cut.data, cut.width, region);
        ippiMulScale_8u_C1IR(cut.data, cut.width, pixels, tile.nStride, region);
      }
      shadow_alpha_->ReleaseTileBuffer(tile);
    }
  }
  return S_OK;
}
