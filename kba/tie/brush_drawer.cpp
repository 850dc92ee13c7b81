// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/brush_drawer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "kba/tie/aligned_memory.h"
#include "kba/tie/lookup_tables.h"

// One DrawCircle call, shared by the workers; only the counters are written by them.
struct CTIEBrushDrawer::STaskData_BrushDrawer {
  ITIETiled* alpha;
  int mode;
  float value;
  uint8_t valueByte;
  float cap;
  uint8_t capByte;
  RECT clipped;           // the dab square clipped to the alpha
  POINT origin;           // the unclipped square's top-left corner
  const int16_t* window;  // the dab window's first entry
  int32_t side;           // the map's row length
  const float* floatProfile;
  const uint8_t* byteProfile;
  std::atomic<int> processed{0};
  std::atomic<HRESULT> failure{S_OK};
};

namespace {

using Task = CTIEBrushDrawer::STaskData_BrushDrawer;

// A value of 0..1 as a byte, truncated; values outside are limited to the range.
uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); }

// The combinations on float alphas, computed directly.
struct FloatArithmetic {
  using Pixel = float;
  const float* profile;
  float value;
  float cap;
  float Toward(float p, float v) const { return p * (1 - v) + value * v; }
  float Union(float p, float v) const { return p + (1 - p) * v; }
  float Remove(float p, float v) const { return p * (1 - v); }
};

// The combinations on 8-bit alphas, each a lookup in the byte tables.
struct ByteArithmetic {
  using Pixel = uint8_t;
  const uint8_t* profile;
  uint8_t value;
  uint8_t cap;
  uint8_t Toward(uint8_t p, uint8_t v) const {
    return static_cast<uint8_t>(TIELookupTables.MulComplementTable[p][v] + TIELookupTables.MulTable[value][v]);
  }
  uint8_t Union(uint8_t p, uint8_t v) const { return TIELookupTables.UnionTable[p][v]; }
  uint8_t Remove(uint8_t p, uint8_t v) const { return TIELookupTables.MulComplementTable[p][v]; }
};

template <typename Arithmetic>
void StampRow(const Arithmetic& a, int mode, typename Arithmetic::Pixel* pixels, const int16_t* distances, int count) {
  using Pixel = typename Arithmetic::Pixel;
  for (int i = 0; i < count; ++i) {
    const Pixel v = a.profile[distances[i]];
    Pixel& p = pixels[i];
    switch (mode) {
      case TIEBrushMode_Toward: p = a.Toward(p, v); break;
      case TIEBrushMode_Add:
      case TIEBrushMode_AddStroke: p = a.Union(p, v); break;
      case TIEBrushMode_Remove: p = a.Remove(p, v); break;
      case TIEBrushMode_AddCapped:
        if (p < a.cap) p = std::min(a.cap, a.Union(p, v));
        break;
      default:  // TIEBrushMode_RaiseCapped
        if (p < a.cap) {
          const Pixel q = a.Union(p, v);
          if (p < q) p = std::min(a.cap, q);
        }
        break;
    }
  }
}

// Whether the mode leaves a tile that reads as the storage record unchanged.
bool ModeKeepsStorage(int mode, int storage) {
  if (mode == TIEBrushMode_Remove) return storage == TIEStorage_Zero;
  return mode != TIEBrushMode_Toward && storage == TIEStorage_Full;
}

void StampTile(Task* task, CTIEBrushDrawer::SThreadData_BrushDrawer*, const CTIEBrushDrawer::STileData_BrushDrawer& tile) {
  ITIETiled* alpha = task->alpha;
  int storage = -1;
  if (alpha->GetTileStorageIndex(tile.x, tile.y, &storage) && ModeKeepsStorage(task->mode, storage)) return;
  STIETileBuffer buffer;
  if (const HRESULT status = alpha->LockTileBuffer(tile.x, tile.y, buffer, TIEAccess_Modify); FAILED(status)) {
    HRESULT none = S_OK;
    task->failure.compare_exchange_strong(none, status);
    return;
  }
  task->processed.fetch_add(1, std::memory_order_relaxed);
  const RECT& dab = task->clipped;
  const LONG left = std::max<LONG>(dab.left, buffer.x);
  const LONG right = std::min<LONG>(dab.right, buffer.x + buffer.nWidth - 1);
  const LONG top = std::max<LONG>(dab.top, buffer.y);
  const LONG bottom = std::min<LONG>(dab.bottom, buffer.y + buffer.nHeight - 1);
  const TIEImageBufferType format = alpha->GetBufferType();
  const int count = static_cast<int>(right - left + 1);
  for (LONG y = top; y <= bottom; ++y) {
    const int16_t* distances = task->window + (y - task->origin.y) * task->side + (left - task->origin.x);
    uint8_t* row = static_cast<uint8_t*>(buffer.pData) + (y - buffer.y) * buffer.nStride;
    if (format == TIEImageBufferType_Gray8) {
      const ByteArithmetic bytes{task->byteProfile, task->valueByte, task->capByte};
      StampRow(bytes, task->mode, row + (left - buffer.x), distances, count);
    } else if (format == TIEImageBufferType_GrayF) {
      const FloatArithmetic floats{task->floatProfile, task->value, task->cap};
      StampRow(floats, task->mode, reinterpret_cast<float*>(row) + (left - buffer.x), distances, count);
    }
  }
  alpha->ReleaseTileBuffer(buffer);
}

const STIETableGrid& DistanceMap(ETIEBrushShape shape, int diameter) {
  const STIELookupTables& tables = TIELookupTables;
  const bool even = diameter % 2 == 0;
  if (shape == TIEBrushShape_Disc) return even ? tables.RoundEvenMap : tables.RoundOddMap;
  return even ? tables.SquareEvenMap : tables.SquareOddMap;
}

}  // namespace

CTIEBrushDrawer::CTIEBrushDrawer() : CTIEReferenceable(nullptr, 0) {
  Pool::Callbacks callbacks;
  callbacks.ProcessTile = StampTile;
  pool_ = new (std::nothrow) Pool(-1, "TIEBrDrw", callbacks);
}

CTIEBrushDrawer::~CTIEBrushDrawer() {
  if (pool_) pool_->Release();
  TIEAlignedFree(float_profile_);
  TIEAlignedFree(byte_profile_);
}

bool CTIEBrushDrawer::BuildProfile(int inner, int outer, float strength) {
  if (profile_valid_ && inner == profile_inner_ && outer == profile_outer_ && strength == profile_strength_) {
    return true;
  }
  if (!float_profile_) float_profile_ = static_cast<float*>(TIEAlignedAlloc(kProfileLength * sizeof(float)));
  if (!byte_profile_) byte_profile_ = static_cast<uint8_t*>(TIEAlignedAlloc(kProfileLength));
  if (!float_profile_ || !byte_profile_) return false;
  std::fill(float_profile_, float_profile_ + kProfileLength, 0.0f);
  for (int k = 0; k <= inner; ++k) float_profile_[k] = strength;
  // The soft edge falls as a Gaussian to about 0.0005 of the strength at the outer end.
  for (int k = inner + 1; k <= outer; ++k) {
    const float t = 1.0f - static_cast<float>(outer - k) / static_cast<float>(outer - inner);
    const float c = t * 1.75f / 0.45f;
    float_profile_[k] = strength * std::exp(-0.5f * c * c);
  }
  for (int k = 0; k < kProfileLength; ++k) {
    byte_profile_[k] = static_cast<uint8_t>(std::min(255.0f, std::nearbyint(float_profile_[k] * 255.0f)));
  }
  profile_inner_ = inner;
  profile_outer_ = outer;
  profile_strength_ = strength;
  profile_valid_ = true;
  return true;
}

HRESULT CTIEBrushDrawer::DrawCircle(ITIETiled* alpha, ETIEBrushShape shape, const RECT& square, float strength,
                                    float cap, float value, float softness, int antialias, int mode) {
  last_processed_ = 0;
  const int64_t span = static_cast<int64_t>(square.right) - square.left + 1;
  if (!alpha || span != static_cast<int64_t>(square.bottom) - square.top + 1 || span < 0 ||
      !(strength >= 0 && strength <= 1) || !(softness >= 0) ||
      (shape != TIEBrushShape_Disc && shape != TIEBrushShape_Square) || mode < TIEBrushMode_Toward ||
      mode > TIEBrushMode_RaiseCapped) {
    return E_INVALIDARG;
  }
  const int d = static_cast<int>(std::min<int64_t>(span, kMaxDiameter));
  softness = std::min(softness, 999.0f);
  const int width = alpha->GetWidth();
  const int height = alpha->GetHeight();
  if (d == 0 || square.left >= width || square.top >= height || square.right < 0 || square.bottom < 0) return S_OK;
  if (softness > d / 2) softness = d * 0.5f;
  const bool smooth = antialias && d >= 3 && softness <= 1.0f;
  int ramp = static_cast<int>(softness * 10);
  if (smooth) ramp += 5;
  const int inner = std::max(5 * d - ramp, 0);
  const int outer = inner + ramp + (smooth ? 5 : 0);
  if (!pool_ || !STIELookupTables::BuildDistanceMaps() || !BuildProfile(inner, outer, strength)) {
    return E_OUTOFMEMORY;
  }
  // A square wider than the maps is drawn as its top-left 2000 × 2000 part.
  const RECT dab{square.left, square.top, square.left + d - 1, square.top + d - 1};
  Task task;
  task.alpha = alpha;
  task.mode = mode;
  task.value = value;
  task.valueByte = ToByte(value);
  task.cap = cap;
  task.capByte = ToByte(cap);
  task.clipped = RECT{std::max<LONG>(dab.left, 0), std::max<LONG>(dab.top, 0), std::min<LONG>(dab.right, width - 1),
                      std::min<LONG>(dab.bottom, height - 1)};
  task.origin = POINT{dab.left, dab.top};
  const STIETableGrid& map = DistanceMap(shape, d);
  const int corner = map.side / 2 - d / 2;
  task.window = map.entries + static_cast<ptrdiff_t>(corner) * map.side + corner;
  task.side = map.side;
  task.floatProfile = float_profile_;
  task.byteProfile = byte_profile_;
  const RECT tiles{task.clipped.left / kTIETileSide, task.clipped.top / kTIETileSide,
                   task.clipped.right / kTIETileSide, task.clipped.bottom / kTIETileSide};
  pool_->RunTiles(&task, tiles, [](LONG x, LONG y) { return STileData_BrushDrawer{x, y}; });
  last_processed_ = task.processed.load();
  return task.failure.load();
}
