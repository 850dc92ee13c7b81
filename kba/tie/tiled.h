// SPDX-License-Identifier: GPL-3.0-or-later
// Tiled objects: a rectangle of pixels of one format cut into tiles of 64 × 64 pixels, read
// and written a tile at a time. Tiles that are uniformly 0 or full point at shared constant
// tiles, copies share stored tiles until one side writes (copy-on-write), and every tile
// carries a stamp that changes with its content.
#pragma once

#include "kba/export.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

#include "kba/tie/buffer_types.h"
#include "kba/tie/tile_manager.h"
#include "kba/tie_objects.h"
#include "platform/com/hresult.h"

constexpr int kTIETileSide = 64;

// Access modes of a tile lock (STIETileBuffer::nAccess).
enum : int32_t {
  TIEAccess_Stamp = 0,      // the descriptor and the stamp only; nothing is locked
  TIEAccess_Read = 1,       // the current content, own or shared; never written
  TIEAccess_Modify = 2,     // a tile of the record's own holding the content, with a new stamp
  TIEAccess_Overwrite = 3,  // as Modify, but a new tile is not filled
};

// Storage records every object with a tile manager has: the zero and full constant tiles and
// the object's own fill tile.
enum : int32_t {
  TIEStorage_Zero = 0,
  TIEStorage_Full = 1,
  TIEStorage_Fill = 128,
};

// How a rectangle lies against an object.
enum : int {
  TIERect_Inside = 0,
  TIERect_Partly = 1,
  TIERect_Outside = 2,
};

// One tile of a table, or one storage record. A new table is all zero: every tile reads as
// storage record 0.
struct STIETileRecord {
  int32_t bExclusive;  // the own tile was made for this record alone and may be written in place
  uint32_t nStamp;     // the content's stamp while the record has its own tile
  int32_t hTile;       // the record's own tile, or 0
  int32_t nStorage;    // while hTile is 0, the storage record the tile reads as
};

// Whether pixels of a one-channel format are uniformly 0 or full, and the storage record that
// stands for them.
bool TIEUniformStorage(const void* pixels, int stride, int width, int height, TIEImageBufferType format,
                       int* index);

// The tiles of a width × height pixel grid under the rectangle (inclusive; edges divided by 64
// truncating, kept inside the grid); false when the rectangle lies outside the grid.
bool TIETilesUnder(const RECT& rect, int width, int height, RECT* tiles);

class ITIETiled : public virtual ITIEReferenceable {
 public:
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual TIEImageBufferType GetBufferType() = 0;
  virtual int GetTileWidth() = 0;
  virtual int GetTileHeight() = 0;
  virtual int GetTileCountX() = 0;
  virtual int GetTileCountY() = 0;
  // Changes whenever any tile of the object changes.
  virtual uint32_t GetUniqueId() = 0;
  // The stamp of the tile's content; E_UNEXPECTED or E_INVALIDARG as the value on failure.
  virtual uint32_t GetTileContentStamp(int tx, int ty) = 0;
  // Readies the tile for that access (objects that compute their tiles do it here).
  virtual HRESULT PrepareTile(int tx, int ty, int access) = 0;
  // On success the buffer addresses the tile's first pixel (a stored tile is always a whole
  // 64 × 64 buffer) with the content's stamp; every lock other than a stamp-only one is ended
  // by ReleaseTileBuffer.
  virtual HRESULT LockTileBuffer(int tx, int ty, STIETileBuffer& buffer, int access) = 0;
  // Whether the tile reads as a storage record, and which (−1 when not).
  virtual bool GetTileStorageIndex(int tx, int ty, int* index) = 0;
  virtual HRESULT LockStorageBuffer(int index, STIETileBuffer& buffer, int access) = 0;
  virtual void ReleaseTileBuffer(STIETileBuffer& buffer) = 0;
  virtual int ClassifyRect(const RECT& rect) = 0;
  // True, with the tile's position, for exactly one whole tile inside the object.
  virtual bool IsSingleTileRect(const RECT& rect, int* tx, int* ty) = 0;
  // S_FALSE for a rectangle outside; else prepares its tiles until one fails.
  virtual HRESULT PrepareRect(const RECT& rect, int access) = 0;
  // Moves the buffer's region to (toTiled 1) or from (0) the object at the buffer's position,
  // converting between formats; S_FALSE when the region lies outside. A tile that cannot be
  // prepared or locked ends the copy with its error.
  virtual HRESULT CopyRect(STIEImageDataBufferEx* buffer, int toTiled) = 0;
  virtual HRESULT AssignTileStorage(int tx, int ty, int index) = 0;
  virtual HRESULT AssignAllTilesStorage(int index) = 0;
  // The bytes of the object's tiles were each one stored.
  virtual uint64_t GetMemorySize() = 0;

 protected:
  ~ITIETiled() = default;
};

class ITIETiledWTM : public virtual ITIETiled, public virtual ITIEObjectWTM {
 public:
  // Turns stored tiles that are uniformly 0 or full into the constant tiles.
  virtual void ShareUniformTiles() = 0;

 protected:
  ~ITIETiledWTM() = default;
};

// The tile table behind ITIETiled. How a record's pixels are stored is the subclasses' part.
class KBA_API CTIETiledBase : public virtual ITIETiled, public CTIEReferenceable {
 public:
  ~CTIETiledBase() override;

  int GetWidth() override;
  int GetHeight() override;
  TIEImageBufferType GetBufferType() override;
  int GetTileWidth() override { return kTIETileSide; }
  int GetTileHeight() override { return kTIETileSide; }
  int GetTileCountX() override;
  int GetTileCountY() override;
  uint32_t GetUniqueId() override { return stamp_.load(std::memory_order_relaxed); }
  uint32_t GetTileContentStamp(int tx, int ty) override;
  HRESULT PrepareTile(int tx, int ty, int access) override;
  HRESULT LockTileBuffer(int tx, int ty, STIETileBuffer& buffer, int access) override;
  bool GetTileStorageIndex(int tx, int ty, int* index) override;
  HRESULT LockStorageBuffer(int index, STIETileBuffer& buffer, int access) override;
  void ReleaseTileBuffer(STIETileBuffer& buffer) override;
  int ClassifyRect(const RECT& rect) override;
  bool IsSingleTileRect(const RECT& rect, int* tx, int* ty) override;
  HRESULT PrepareRect(const RECT& rect, int access) override;
  HRESULT CopyRect(STIEImageDataBufferEx* buffer, int toTiled) override;
  HRESULT AssignTileStorage(int tx, int ty, int index) override;
  HRESULT AssignAllTilesStorage(int index) override;
  uint64_t GetMemorySize() override;

  // Frees what the object held first, so an object can be created again; E_INVALIDARG for a
  // size or format that is not positive, E_OUTOFMEMORY without a table (the object stays empty).
  virtual HRESULT Create(int width, int height, TIEImageBufferType format);
  virtual void Free();
  // The object lock, for operations that span several of the object's calls.
  std::recursive_mutex& ObjectLock() { return lock_; }

 protected:
  CTIETiledBase(const wchar_t* name, int tag);

  virtual uint32_t GetTileStamp(int tx, int ty);
  virtual bool GetTileStorage(int tx, int ty, int* index);
  virtual HRESULT PrepareTileAt(STIETileBuffer& buffer);
  virtual HRESULT LockTileAt(STIETileBuffer& buffer);
  virtual HRESULT LockStorageAt(int index, STIETileBuffer& buffer);
  virtual STIETileRecord* GetTileRecord(int tx, int ty);
  virtual STIETileRecord* GetStorageRecord(int index);
  virtual HRESULT PrepareRecord(STIETileRecord* record, STIETileBuffer& buffer) = 0;
  virtual HRESULT LockRecord(STIETileRecord* record, STIETileBuffer& buffer) = 0;
  virtual void UnlockRecord(STIETileBuffer& buffer) = 0;
  virtual HRESULT SetTileStorage(int tx, int ty, int index);
  virtual HRESULT SetAllTilesStorage(int index);
  // Whether its tiles are locked and released without the object lock, so that other threads
  // may do it while the caller of a copy holds that lock: large copies then run on workers.
  virtual bool LocksTilesWithoutObjectLock() const { return false; }

  // S_OK for a tile inside the grid of an object with a table.
  HRESULT CheckTile(int tx, int ty);
  // The geometry of tile (tx, ty) with the access, everything else cleared.
  void DescribeTile(int tx, int ty, int access, STIETileBuffer& buffer);
  // The part of a rectangle (already clipped to the object) in tile (tx, ty), whether it is the
  // tile's whole area, and the tile's geometry; false when the tile cannot be described.
  bool TilePart(int tx, int ty, const RECT& rect, STIETileBuffer& tile, RECT* part, bool* whole);
  struct SCopyTask;
  HRESULT CopyTile(const SCopyTask& task, POINT at, bool makeOnly);
  HRESULT CopyThreaded(SCopyTask& task);
  // A new stamp, which also becomes the object's.
  uint32_t NewStamp();
  bool HasTable() const { return table_ != nullptr; }
  int TileCount() const { return tiles_x_ * tiles_y_; }
  STIETileRecord* Table() { return table_.get(); }

  // Recursive: the object's operations call one another under it.
  std::recursive_mutex lock_;

 private:
  int width_ = 0;
  int height_ = 0;
  TIEImageBufferType format_ = TIEImageBufferType_None;
  int tiles_x_ = 0;
  int tiles_y_ = 0;
  std::atomic<uint32_t> stamp_;
  std::unique_ptr<STIETileRecord[]> table_;
};

// Tiles kept in a tile manager, with the zero, full and fill storage records.
class KBA_API CTIETiledWTMBase : public virtual ITIETiledWTM, public CTIETiledBase, public CTIEObjectWTM {
 public:
  ~CTIETiledWTMBase() override;

  HRESULT Create(int width, int height, TIEImageBufferType format) override;
  void Free() override;
  void ShareUniformTiles() override;

  bool UsesTileManager(CTIETileManager* tileManager) { return tileManager == GetTileManager(); }
  // Makes every tile and the fill tile of `destination`, of the same size, format and tile
  // manager, show this object's content without copying; E_INVALIDARG when they differ.
  HRESULT ShareAllTiles(CTIETiledWTMBase* destination);
  // Makes the destination's fill tile show this object's.
  void ShareFillTile(CTIETiledWTMBase* destination);
  // Makes this object a copy of the source: shared tiles with the same tile manager, copied
  // pixels otherwise; with `detectUniform`, uniform 0 or full tiles become constant tiles.
  HRESULT ReplaceFrom(CTIETiledWTMBase* source, bool detectUniform);
  // Rebuilds this object in the format from `copy`, a tile-sharing copy of its old content.
  HRESULT ConvertFrom(TIEImageBufferType format, ITIETiled* copy);

 protected:
  CTIETiledWTMBase(STIEManagers managers, const wchar_t* name, int tag);

  STIETileRecord* GetStorageRecord(int index) override;
  HRESULT PrepareRecord(STIETileRecord* record, STIETileBuffer& buffer) override;
  HRESULT LockRecord(STIETileRecord* record, STIETileBuffer& buffer) override;
  void UnlockRecord(STIETileBuffer& buffer) override;
  HRESULT SetTileStorage(int tx, int ty, int index) override;
  HRESULT SetAllTilesStorage(int index) override;
  bool LocksTilesWithoutObjectLock() const override { return true; }

  // Makes the destination record show the source record's content; both become shared.
  void ShareRecord(STIETileRecord* source, STIETileRecord* destination);
  // ShareRecord without the lock and the reference: the caller holds both and adds it.
  void ShowContentOf(STIETileRecord* source, STIETileRecord* destination);
  // Gives the record a new exclusive tile holding the locked buffer's pixels.
  void CopyIntoNewTile(const STIETileBuffer& buffer, STIETileRecord* record);
  // Whether a locked tile's pixels are uniformly 0 or full, and the storage record for them.
  bool TileIsUniform(const STIETileBuffer& tile, int* index);

 private:
  // The record's own tile goes back to the tile manager.
  void DropOwnTile(STIETileRecord* record);
  void ReleaseStorageRecords();
  // The record whose tile holds the record's content: itself, or its storage record.
  STIETileRecord* ContentRecord(STIETileRecord* record);
  // A new exclusive tile for the record, holding its old content with `keepContent`.
  void MakeExclusive(STIETileRecord* record, bool keepContent);

  STIETileRecord zero_{};
  STIETileRecord full_{};
  STIETileRecord fill_{};
};

// A new object of the class of `self` over its tile manager, created at its size and format,
// showing its tiles (`shareTiles`) or reading zero everywhere; its fill tile is shared either
// way. Null (and E_FAIL) when it cannot be created. Under the object's lock.
template <typename T>
HRESULT TIEMakeCopy(T* self, T** out, int shareTiles, const wchar_t* name, int tag) {
  std::lock_guard guard(self->ObjectLock());
  *out = nullptr;
  auto* copy = new (std::nothrow) T(STIEManagers{nullptr, self->GetTileManager()}, name, tag);
  if (!copy) return E_FAIL;
  if (!copy->GetTileManager() ||
      FAILED(copy->Create(self->GetWidth(), self->GetHeight(), self->GetBufferType()))) {
    copy->Release();
    return E_FAIL;
  }
  if (shareTiles) self->ShareAllTiles(copy);
  else self->ShareFillTile(copy);
  *out = copy;
  return S_OK;
}
