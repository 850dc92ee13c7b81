// SPDX-License-Identifier: GPL-3.0-or-later
// Change tracking of derived images: for every tile of every input the stamp it had when the
// output was last computed, and for every output tile whether it is still valid with the
// parameters it was computed with. Only stamps are compared, never pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "kba/tie/tiled.h"
#include "kba/tie_objects.h"
#include "platform/com/hresult.h"

// A rectangle's tile columns and rows (edges divided by 64, truncating), clamped into a grid.
struct STIETileRange {
  int left, top, right, bottom;
};
inline STIETileRange TIEClampedTileRange(const RECT& rect, int columns, int rows) {
  const auto clamp = [](LONG v, int last) { return static_cast<int>(v < 0 ? 0 : v > last ? last : v); };
  return {clamp(rect.left / kTIETileSide, columns - 1), clamp(rect.top / kTIETileSide, rows - 1),
          clamp(rect.right / kTIETileSide, columns - 1), clamp(rect.bottom / kTIETileSide, rows - 1)};
}

// Visits the tiles of the source under the rectangle (source pixels, edges divided by 64 and
// kept inside the grid) whose stamp differs from the recorded one: records the new stamp and
// hands over the tile's pixel rectangle. Tiles whose stamp cannot be read are left alone.
template <typename Visit>
void TIEForChangedTiles(ITIETiled* source, uint32_t* stamps, const RECT& rect, Visit visit) {
  const int columns = source->GetTileCountX();
  RECT tiles;
  if (!TIETilesUnder(rect, source->GetWidth(), source->GetHeight(), &tiles)) return;
  for (LONG ty = tiles.top; ty <= tiles.bottom; ++ty) {
    for (LONG tx = tiles.left; tx <= tiles.right; ++tx) {
      STIETileBuffer tile;
      if (FAILED(source->LockTileBuffer(tx, ty, tile, TIEAccess_Stamp))) continue;
      source->ReleaseTileBuffer(tile);
      uint32_t& stamp = stamps[static_cast<size_t>(ty) * columns + tx];
      if (tile.nStamp == stamp) continue;
      stamp = tile.nStamp;
      visit(RECT{tile.x, tile.y, tile.x + tile.nWidth - 1, tile.y + tile.nHeight - 1});
    }
  }
}

// Per-tile records over an output's tile grid; the first word of a record is its valid flag.
// Allocated zero-filled (every tile invalid) by the owner's thread before a run. Without the
// array every tile reads as invalid and nothing is stored.
template <typename Record>
class CTIETileStates {
 public:
  void SetSize(int width, int height) {
    columns_ = (width + kTIETileSide - 1) / kTIETileSide;
    rows_ = (height + kTIETileSide - 1) / kTIETileSide;
    records_.reset();
  }
  void Free() { records_.reset(); }
  // Makes the array when it is missing (zero-filled: every tile invalid); false without memory.
  // Only the owner's thread calls it, before the workers' run.
  bool Allocate() {
    if (!records_) records_.reset(new (std::nothrow) Record[static_cast<size_t>(columns_) * rows_]());
    return records_ != nullptr;
  }
  // The record of a tile of the grid, null outside the grid or without the array; `failed`
  // tells the two apart. Never allocates, so workers may call it at once.
  Record* At(int tx, int ty, bool* failed = nullptr) {
    if (failed) *failed = false;
    if (tx < 0 || ty < 0 || tx >= columns_ || ty >= rows_) return nullptr;
    if (!records_) {
      if (failed) *failed = true;
      return nullptr;
    }
    return &records_[static_cast<size_t>(ty) * columns_ + tx];
  }
  // Clears the valid flag of every tile under the rectangle (inclusive, output pixels),
  // clamped to the grid.
  void MarkInvalid(const RECT& rect) {
    if (columns_ <= 0 || rows_ <= 0 || !Allocate()) return;
    const STIETileRange range = TIEClampedTileRange(rect, columns_, rows_);
    for (int ty = range.top; ty <= range.bottom; ++ty) {
      for (int tx = range.left; tx <= range.right; ++tx) records_[static_cast<size_t>(ty) * columns_ + tx].valid = 0;
    }
  }

 private:
  int columns_ = 0;
  int rows_ = 0;
  std::unique_ptr<Record[]> records_;
};

// The stamps of one input's tiles and where it lay in the output.
struct STIESourceVersions {
  bool valid = false;
  POINT position{};
  int width = 0;
  int height = 0;
  int columns = 0;
  int rows = 0;
  std::unique_ptr<uint32_t[]> stamps;

  RECT Area() const;
  void Free() { stamps.reset(); }
  // Zero-filled stamps for the stored size; false without memory.
  bool Allocate();
  // Stores the current stamp of every tile of the source.
  void Restamp(ITIETiled* source);
  // For every tile under the update rectangle whose stamp changed: marks its area, and stores
  // the new stamp.
  template <typename Record>
  void Refresh(ITIETiled* source, const RECT& update, CTIETileStates<Record>& states);
};

template <typename Record>
inline void STIESourceVersions::Refresh(ITIETiled* source, const RECT& update, CTIETileStates<Record>& states) {
  if (!stamps) {
    states.MarkInvalid(Area());  // without stamps every tile counts as changed
    return;
  }
  const RECT moved{update.left - position.x, update.top - position.y, update.right - position.x,
                   update.bottom - position.y};
  TIEForChangedTiles(source, stamps.get(), moved, [&](const RECT& tile) {
    states.MarkInvalid(RECT{position.x + tile.left, position.y + tile.top, position.x + tile.right,
                            position.y + tile.bottom});
  });
}

class CTIEDocumentBlenderVersionInfo : public CTIEReferenceable {
 public:
  static constexpr int kSlots = 32;

  struct STileState {
    int32_t valid;
    int32_t effectiveCoverage;
    int32_t rawCoverage;
  };
  struct SSublayerState {
    int32_t valid;
    int32_t active;
    uint32_t blendMode;
    float opacity;
  };
  struct SAlphaState {
    int32_t valid;
    int32_t coverage;
  };

  CTIEDocumentBlenderVersionInfo(int width, int height);

  // 1 when the count changed (the sublayer states of the slots are dropped), 0 otherwise.
  int SetSublayerCount(int count);
  int GetSublayerCount() const { return count_; }
  HRESULT UpdateSelection(ITIETiled* selection, POINT position, const RECT& update);
  // E_INVALIDARG for a slot outside the count or an alpha of another size than the image.
  HRESULT UpdateSublayer(int slot, ITIETiled* image, ITIETiled* alpha, POINT position, const RECT& update);

  void GetTileState(int tx, int ty, int* needsBlend, int* effectiveCoverage, int* rawCoverage);
  void SetTileState(int tx, int ty, int validBits, int effectiveCoverage, int rawCoverage);
  void GetSublayerTileState(int slot, int tx, int ty, int* invalid, int* active, uint32_t* blendMode, float* opacity);
  void SetSublayerTileState(int slot, int tx, int ty, int validBits, int active, uint32_t blendMode, float opacity);
  void GetSublayerAlphaTileState(int slot, int tx, int ty, int* invalid, int* coverage);
  void SetSublayerAlphaTileState(int slot, int tx, int ty, int validBits, int coverage);

 private:
  struct Sublayer {
    STIESourceVersions image;
    bool hasAlpha = false;
    STIESourceVersions alpha;
  };
  bool SlotInUse(int slot) const { return slot >= 0 && slot < count_; }

  int count_ = 0;
  Sublayer sublayers_[kSlots];
  STIESourceVersions selection_;
  const int width_;
  const int height_;
  CTIETileStates<STileState> tiles_;
  CTIETileStates<SSublayerState> colour_[kSlots];
  CTIETileStates<SAlphaState> alpha_[kSlots];
};

class CTIESublayersVersionInfo : public CTIEReferenceable {
 public:
  CTIESublayersVersionInfo();

  // E_INVALIDARG for an alpha of another size than the image.
  HRESULT Update(int consumers, ITIETiled* image, ITIETiled* alpha);
  // 1 when a tile under the rectangle is invalid for the consumer in what is checked.
  int IsRectInvalid(int consumer, const RECT& rect, int checkColour, int checkAlpha);
  void SetAllValid(int consumer, int colourBits, int alphaBits);

 private:
  struct Flags {
    int32_t colour;
    int32_t alpha;
  };

  int consumers_ = 0;
  int width_ = 0;
  int height_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  std::unique_ptr<uint32_t[]> stamps_;  // colour and alpha stamp of each tile
  std::unique_ptr<std::unique_ptr<Flags[]>[]> flags_;
};
