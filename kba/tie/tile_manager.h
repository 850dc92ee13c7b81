// SPDX-License-Identifier: GPL-3.0-or-later
// Tile storage of the tiled objects: stored tiles of 64 × 64 pixels, 256 of one format to a
// memory block, counted per tile so that objects can share them; and the constant tiles
// (all 0, or all at the full value) that uniform tiles point to instead of storage of their
// own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "kba/tie/buffer_types.h"
#include "kba/tie_objects.h"

// A tile handle: 0 none; positive (group × 256) + slot of a stored tile; negative a constant
// tile, bit 31 set, bits 16-23 which constant (0 zero, 1 full) and bits 0-15 the format.
using TIETileHandle = int32_t;

constexpr TIETileHandle TIEConstantTileHandle(TIEImageBufferType format, int which) {
  return static_cast<TIETileHandle>(0x80000000u | (static_cast<uint32_t>(which) << 16) | (format & 0xFFFFu));
}

// One locked tile. The tile managers fill `hTile`, `nStride` and `pData`; the tiled objects the
// rest. A stored tile is always 64 × 64 pixels, also at an object's right or bottom edge.
struct STIETileBuffer {
  uint32_t nStamp = 0;
  int32_t hTile = 0;
  int32_t nStorage = -1;
  int32_t nTileX = 0;
  int32_t nTileY = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t nWidth = 0;
  int32_t nHeight = 0;
  int32_t nStride = 0;
  void* pData = nullptr;
  int32_t nAccess = 0;
};

// The shared, read-only constant tiles of every format, in one block that stays mapped for the
// manager's life. Each handle given out holds one owner of that block.
class CTIESparseTileManager : public CTIEReferenceable, public CTIEObjectWMM {
 public:
  static constexpr uint32_t kBlockBytes = 3 * 65536;

  CTIESparseTileManager(CTIEMemoryManager* memoryManager, const wchar_t* name, int tag);
  ~CTIESparseTileManager() override;

  // The handle of that constant tile with one reference for the caller and its stamp; 0 when
  // there is no such tile.
  TIETileHandle GetConstantTile(TIEImageBufferType format, int which, uint32_t* stamp);
  // Null without a block, for a handle that is not a constant tile, or an unknown format or value.
  const void* GetConstantTilePointer(TIETileHandle handle) const;
  void AddRefConstantTile(TIETileHandle handle);
  void ReleaseConstantTile(TIETileHandle handle);
  // S_OK with the tile's pixels and one more owner, or E_FAIL with an empty buffer.
  HRESULT LockConstantTile(TIETileHandle handle, STIETileBuffer& buffer);
  void UnlockConstantTile(STIETileBuffer& buffer);

 private:
  uint32_t block_ = 0;
  uint8_t* block_address_ = nullptr;
  uint32_t zero_stamp_ = 0;
  uint32_t full_stamp_ = 0;
};

class CTIETileManager : public CTIEReferenceable, public CTIEObjectWMM {
 public:
  static constexpr uint32_t kGroupCount = 65536;
  static constexpr int kTilesPerGroup = 256;
  // A picture replaced by another of its size, as a filter's preview is at every change, frees
  // and takes again a group per 256 tiles: kept, the groups' storage is not made, reserved and
  // faulted in anew each time. 96 MiB of groups hold a 30-megapixel picture of 8-bit channels.
  static constexpr int64_t kKeptEmptyBytes = int64_t{96} << 20;

  // Shares the given sparse tile manager, or makes one over the same memory manager.
  CTIETileManager(CTIEMemoryManager* memoryManager, CTIESparseTileManager* sparse, const wchar_t* name, int tag);
  ~CTIETileManager() override;

  // A new stored tile with one reference, 0 for format 0 or when no storage can be had.
  TIETileHandle AllocateTile(TIEImageBufferType format);
  void AddRefTile(TIETileHandle handle);
  // One reference more to each handle, under one hold of the lock (copies share whole rows).
  void AddRefTiles(const TIETileHandle* handles, int count);
  // The last reference frees the tile. A group whose last tile goes keeps its block for the
  // next tiles (of its format, or as a new group of another) while the kept groups' blocks stay
  // within kKeptEmptyBytes; beyond that its block is freed.
  void ReleaseTile(TIETileHandle handle);
  // One reference less to each handle, under one hold of the lock (a freed object's table).
  void ReleaseTiles(const TIETileHandle* handles, int count);
  // Makes the tile's pixels addressable and holds a reference until UnlockTile. E_INVALIDARG
  // for handle 0; E_FAIL (holding nothing) when the block cannot be mapped.
  HRESULT LockTile(TIETileHandle handle, STIETileBuffer& buffer);
  void UnlockTile(STIETileBuffer& buffer);
  TIETileHandle GetConstantTile(TIEImageBufferType format, int which, uint32_t* stamp);
  CTIESparseTileManager* SparseTileManager() const { return sparse_; }

 private:
  struct Slot;
  struct Group;

  bool CreateGroup(Group& group, TIEImageBufferType format);
  void FreeGroup(Group& group);
  // One reference of a slot less; a freed slot counts as free, a group's 256th empties it.
  void DropReference(uint32_t group_index, int slot);

  std::mutex lock_;
  CTIESparseTileManager* sparse_;
  std::unique_ptr<Group[]> groups_;
  int64_t empty_bytes_ = 0;  // the blocks of the groups with every slot free that keep them
};
