// SPDX-License-Identifier: GPL-3.0-or-later
// Filters: read-only tiled images whose pixels are a function of a source image. A tile is
// computed the first time it is read, stored in the filter's tile manager like any other tile
// and read from there afterwards; a filter never changes once made.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "kba/tie/tiled.h"

// A filter as its readers see it: a tiled image that can only be read.
class ITIEFilter : public virtual ITIETiled {
 protected:
  ~ITIEFilter() = default;
};

class ITIEFilterWTM : public virtual ITIEFilter, public virtual ITIETiledWTM {
 protected:
  ~ITIEFilterWTM() = default;
};

// The compute-once protocol: Prepare runs once before the first tile, ComputeTile per tile.
class CTIEFilterBase : public virtual ITIEFilter {
 public:
  // Builds what the filter needs before its first tile (a table, a matrix).
  virtual HRESULT Prepare() = 0;
  // Writes the filter's pixels of the tile, locked for overwriting.
  virtual HRESULT ComputeTile(STIETileBuffer& tile) = 0;

 protected:
  ~CTIEFilterBase() = default;
  // Runs Prepare once, whichever thread reads first; E_OUTOFMEMORY when this call's Prepare
  // failed (later calls go on to compute).
  HRESULT EnsurePrepared();

 private:
  std::mutex filter_lock_;
  std::atomic<int32_t> prepared_{0};
};

// A filter whose tiles live in a tile manager. Reading (access 0 and 1) is all it allows.
class CTIEFilterWTMBase : public virtual ITIEFilterWTM, public CTIETiledWTMBase, public CTIEFilterBase {
 protected:
  explicit CTIEFilterWTMBase(STIEManagers managers);
  // Computes the record's tile on its first read.
  HRESULT PrepareRecord(STIETileRecord* record, STIETileBuffer& buffer) override;
  HRESULT LockRecord(STIETileRecord* record, STIETileBuffer& buffer) override;
  // A tile's stamp is made under the object lock.
  bool LocksTilesWithoutObjectLock() const override { return false; }
};

// A filter that computes an output tile from the source pixels under it, widened by margins,
// in a working type.
class CTIEFilterSimpleBase : public CTIEFilterWTMBase {
 public:
  ~CTIEFilterSimpleBase() override;
  // The destination tile from the source pixels (the whole of `pData`, `nWidth` by `nHeight`,
  // in the working type), which start at the source pixel under the tile's top-left pixel
  // minus the left and top margins; pixels beyond the source repeat its edge.
  virtual HRESULT Apply(STIEImageDataBufferEx& source, STIETileBuffer& destination) = 0;
  HRESULT ComputeTile(STIETileBuffer& tile) override;

 protected:
  // Holds a reference to the source; output and working types start as the source's.
  CTIEFilterSimpleBase(STIEManagers managers, ITIETiled* source);
  // Creates the storage at the source's size in the output type; the concrete constructors
  // call it last, after setting types and margins.
  HRESULT CreateStorage();

  ITIETiled* const source_;
  TIEImageBufferType output_type_ = TIEImageBufferType_None;
  TIEImageBufferType working_type_ = TIEImageBufferType_None;
  int32_t margin_left_ = 0;
  int32_t margin_top_ = 0;
  int32_t margin_right_ = 0;
  int32_t margin_bottom_ = 0;
};
