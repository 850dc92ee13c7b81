// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/tile_manager.h"

#include <cstring>
#include <new>

#include "kba/kim/fast_memory.h"
#include "kba/tie/memory_manager.h"
#include "kba/tie/unique_id.h"
#include "platform/com/hresult.h"
#include "platform/ipp/ippi_set_mirror_not.h"

namespace {

// Keeps tile pixels in blocks of the memory manager and hands them out as counted integer handles.
// AllocateTile takes a slot of a group with the right format or builds a new group; LockTile adds
// a reference and maps the group's block, and UnlockTile undoes both. Counts of stored tiles fall
// in DropReference, which decides whether an emptied group keeps its block. One mutex guards the
// groups, their counts and the total of kept empty bytes. Negative handles go to the sparse
// manager, whose pixels, address and stamps do not change after construction.
constexpr int kTileBytes = 65536;  // one 64 × 64 tile of the widest format
constexpr int kFullIntegerOffset = kTileBytes;
constexpr int kFullFloatOffset = 2 * kTileBytes;

// 64 × 64 = 4096 pixels. At 4 bytes per pixel a tile takes 16384 bytes, its row 256 bytes and a
// group of 256 tiles 4 MiB.
int TileBytes(TIEImageBufferType format) { return 4096 * TIEBytesPerPixel(format); }
int TileStride(TIEImageBufferType format) { return 64 * TIEBytesPerPixel(format); }
int64_t GroupBytes(TIEImageBufferType format) {
  return int64_t{CTIETileManager::kTilesPerGroup} * TileBytes(format);
}

}  // namespace

CTIESparseTileManager::CTIESparseTileManager(CTIEMemoryManager* memoryManager, const wchar_t* name, int tag)
    : CTIEReferenceable(name, tag), CTIEObjectWMM(memoryManager) {
  if (memoryManager) block_ = memoryManager->AllocateBlock(kBlockBytes, false);
  if (block_) {
    auto* bytes = static_cast<uint8_t*>(memoryManager->LockBlock(block_, kTIEBlockWrite));
    if (bytes) {
      KimFastMemSet(bytes, 0, kTileBytes);
      KimFastMemSet(bytes + kFullIntegerOffset, 0xFF, kTileBytes);
      // 64 rows of 256 floats, 1024 bytes apart, fill the 65536 bytes with 1.0. A format with
      // fewer channels reads the start of the same area with a shorter row, which works because
      // the floats are all equal.
      ippiSet_32f_C1R(1.0f, reinterpret_cast<Ipp32f*>(bytes + kFullFloatOffset), 1024, {256, 64});
      memoryManager->UnlockBlock(block_, false);
      // This read lock is held until the destructor, so constant tiles can be given out by address
      // without mapping the block again.
      block_address_ = static_cast<uint8_t*>(memoryManager->LockBlock(block_, kTIEBlockRead));
    }
    // A block that cannot be mapped gives no constant tiles.
    if (!block_address_) {
      memoryManager->ReleaseBlock(block_);
      block_ = 0;
    }
  }
  // One stamp for zero and one for full, whatever the format: tiles of different objects that
  // point to the same constant under this manager compare as equal content.
  zero_stamp_ = TIENextUniqueId();
  full_stamp_ = TIENextUniqueId();
}

CTIESparseTileManager::~CTIESparseTileManager() {
  if (!block_) return;
  MemoryManager()->UnlockBlock(block_, false);
  MemoryManager()->ReleaseBlock(block_);
}

const void* CTIESparseTileManager::GetConstantTilePointer(TIETileHandle handle) const {
  if (!block_address_ || handle >= 0) return nullptr;
  const uint32_t bits = static_cast<uint32_t>(handle);
  // Bits 24 to 30 are clear in a handle built by GetConstantTile, so a set one marks a foreign
  // value. A full handle is 0x80010000 with the format in its low 16 bits.
  if ((bits & 0x7F000000u) != 0) return nullptr;
  const int which = static_cast<int>((bits >> 16) & 0xFF);
  const auto format = static_cast<TIEImageBufferType>(bits & 0xFFFF);
  const bool floats = format == TIEImageBufferType_GrayF || format == TIEImageBufferType_RGBAF;
  const bool integers = format == TIEImageBufferType_Gray8 || format == TIEImageBufferType_BGR8 ||
                        format == TIEImageBufferType_Gray16 || format == TIEImageBufferType_BGR16;
  if (!floats && !integers) return nullptr;
  if (which == 0) return block_address_;
  // Full is 0xFF in the integer bytes but 1.0 in the float formats, hence two areas, at 65536 and
  // 131072; zero is the same bytes for both kinds.
  if (which == 1) return block_address_ + (floats ? kFullFloatOffset : kFullIntegerOffset);
  return nullptr;
}

TIETileHandle CTIESparseTileManager::GetConstantTile(TIEImageBufferType format, int which, uint32_t* stamp) {
  // Checked before packing: the format would be cut to 16 bits, and a `which` of 256 would spill
  // into bit 24.
  if ((format & ~0xFFFFu) != 0 || which < 0 || which > 0xFF) return 0;
  const TIETileHandle handle = TIEConstantTileHandle(format, which);
  if (!GetConstantTilePointer(handle)) return 0;
  MemoryManager()->AddRefBlock(block_);
  if (stamp) *stamp = which == 0 ? zero_stamp_ : full_stamp_;
  return handle;
}

void CTIESparseTileManager::AddRefConstantTile(TIETileHandle handle) {
  if (GetConstantTilePointer(handle)) MemoryManager()->AddRefBlock(block_);
}

void CTIESparseTileManager::ReleaseConstantTile(TIETileHandle handle) {
  if (GetConstantTilePointer(handle)) MemoryManager()->ReleaseBlock(block_);
}

HRESULT CTIESparseTileManager::LockConstantTile(TIETileHandle handle, STIETileBuffer& buffer) {
  const void* pixels = GetConstantTilePointer(handle);
  if (!pixels) {
    buffer.hTile = 0;
    buffer.pData = nullptr;
    buffer.nStride = 0;
    return E_FAIL;
  }
  // The block is already mapped, so a lock is just one more owner, and the unlock gives that owner
  // back through ReleaseConstantTile.
  MemoryManager()->AddRefBlock(block_);
  buffer.hTile = handle;
  buffer.pData = const_cast<void*>(pixels);  // read only: the tiled objects never write it
  buffer.nStride = TileStride(static_cast<TIEImageBufferType>(static_cast<uint32_t>(handle) & 0xFFFF));
  return S_OK;
}

void CTIESparseTileManager::UnlockConstantTile(STIETileBuffer& buffer) {
  ReleaseConstantTile(buffer.hTile);
}

// A count of 0 marks the slot as free; `offset` is the tile's first byte within the group's block.
struct CTIETileManager::Slot {
  std::atomic<int32_t> references{0};
  int32_t size = 0;
  int32_t offset = 0;
};

// Three states: format None means no block; 256 free slots mean an empty group that keeps its
// block and is counted in empty_bytes_; fewer mean a group in use. Group 0 stays unused, so a
// stored tile's handle starts at 256 and cannot be mistaken for 0.
struct CTIETileManager::Group {
  TIEImageBufferType format = TIEImageBufferType_None;
  int32_t free_slots = 0;
  std::unique_ptr<Slot[]> slots;
  uint32_t block = 0;
};

CTIETileManager::CTIETileManager(CTIEMemoryManager* memoryManager, CTIESparseTileManager* sparse,
                                 const wchar_t* name, int tag)
    : CTIEReferenceable(name, tag), CTIEObjectWMM(memoryManager), sparse_(sparse),
      groups_(new (std::nothrow) Group[kGroupCount]) {
  // Shared or newly made, the sparse manager is owed one Release by the destructor. It may be null
  // if the allocation fails, so its users check it.
  if (sparse_) sparse_->AddRef();
  else sparse_ = new (std::nothrow) CTIESparseTileManager(memoryManager, name, tag);
}

CTIETileManager::~CTIETileManager() {
  if (groups_) {
    std::lock_guard guard(lock_);
    for (uint32_t index = 1; index < kGroupCount; ++index) {
      if (groups_[index].block) FreeGroup(groups_[index]);
    }
  }
  if (sparse_) sparse_->Release();
}

// Slot 0 is handed out at once with count 1, which leaves 255 free and lets AllocateTile return
// index × 256. The format is set last, so a failed attempt leaves the group in its blockless
// state.
bool CTIETileManager::CreateGroup(Group& group, TIEImageBufferType format) {
  const int tile_bytes = TileBytes(format);
  group.block = MemoryManager() ? MemoryManager()->AllocateBlock(static_cast<uint32_t>(GroupBytes(format)), false) : 0;
  if (!group.block) return false;
  group.slots.reset(new (std::nothrow) Slot[kTilesPerGroup]);
  if (!group.slots) {
    MemoryManager()->ReleaseBlock(group.block);
    group.block = 0;
    return false;
  }
  for (int slot = 0; slot < kTilesPerGroup; ++slot) {
    group.slots[slot].size = tile_bytes;
    group.slots[slot].offset = slot * tile_bytes;
  }
  group.format = format;
  group.slots[0].references = 1;
  group.free_slots = kTilesPerGroup - 1;
  return true;
}

// Does not touch empty_bytes_: a caller freeing a group that was counted there must subtract its
// size first, while the format is still known.
void CTIETileManager::FreeGroup(Group& group) {
  MemoryManager()->ReleaseBlock(group.block);
  group.block = 0;
  group.slots.reset();
  group.format = TIEImageBufferType_None;
  group.free_slots = 0;
}

TIETileHandle CTIETileManager::AllocateTile(TIEImageBufferType format) {
  if (format == TIEImageBufferType_None || !groups_) return 0;
  std::lock_guard guard(lock_);
  for (uint32_t index = 1; index < kGroupCount; ++index) {
    Group& group = groups_[index];
    if (group.format != format || group.free_slots == 0) continue;
    for (int slot = 0; slot < kTilesPerGroup; ++slot) {
      if (group.slots[slot].references != 0) continue;
      group.slots[slot].references = 1;
      // The old value is compared: 256 means the group was a kept empty one, and its bytes leave
      // the total now that it is in use.
      if (group.free_slots-- == kTilesPerGroup) empty_bytes_ -= GroupBytes(format);
      // Slot 5 of group 3 is 3 × 256 + 5 = 773. The lowest free slot goes first, so tiles taken in
      // a row from a fresh group lie next to each other in its block.
      return static_cast<TIETileHandle>(index * kTilesPerGroup + slot);
    }
  }
  // A new group, where none was or in place of an empty one of another format.
  for (uint32_t index = 1; index < kGroupCount; ++index) {
    Group& group = groups_[index];
    if (group.format != TIEImageBufferType_None && group.free_slots != kTilesPerGroup) continue;
    if (group.format != TIEImageBufferType_None) {
      empty_bytes_ -= GroupBytes(group.format);
      FreeGroup(group);
    }
    // When no block can be had the search goes on, and the kept empty groups it meets are freed on
    // the way, which may make room for the next attempt.
    if (CreateGroup(group, format)) return static_cast<TIETileHandle>(index * kTilesPerGroup);
  }
  return 0;
}

void CTIETileManager::AddRefTile(TIETileHandle handle) { AddRefTiles(&handle, 1); }

void CTIETileManager::AddRefTiles(const TIETileHandle* handles, int count) {
  std::lock_guard guard(lock_);
  for (int i = 0; i < count; ++i) {
    const TIETileHandle handle = handles[i];
    if (handle > 0) {
      groups_[handle / kTilesPerGroup].slots[handle % kTilesPerGroup].references.fetch_add(1);
    } else if (handle < 0 && sparse_) {
      sparse_->AddRefConstantTile(handle);
    }
  }
}

// The caller holds lock_. fetch_sub returns the old count, so 1 means the last reference. With
// groups of 4 MiB, 24 empty ones reach the 96 MiB limit and are kept; the next to empty is freed.
void CTIETileManager::DropReference(uint32_t group_index, int slot) {
  Group& group = groups_[group_index];
  if (group.slots[slot].references.fetch_sub(1) != 1) return;
  if (++group.free_slots != kTilesPerGroup) return;
  if (empty_bytes_ + GroupBytes(group.format) <= kKeptEmptyBytes) empty_bytes_ += GroupBytes(group.format);
  else FreeGroup(group);
}

void CTIETileManager::ReleaseTile(TIETileHandle handle) { ReleaseTiles(&handle, 1); }

void CTIETileManager::ReleaseTiles(const TIETileHandle* handles, int count) {
  std::lock_guard guard(lock_);
  for (int i = 0; i < count; ++i) {
    const TIETileHandle handle = handles[i];
    if (handle > 0) {
      DropReference(handle / kTilesPerGroup, handle % kTilesPerGroup);
    } else if (handle < 0 && sparse_) {
      sparse_->ReleaseConstantTile(handle);
    }
  }
}

HRESULT CTIETileManager::LockTile(TIETileHandle handle, STIETileBuffer& buffer) {
  if (handle == 0) return E_INVALIDARG;
  if (handle < 0) {
    if (sparse_) return sparse_->LockConstantTile(handle, buffer);
    buffer.hTile = 0;
    buffer.pData = nullptr;
    buffer.nStride = 0;
    return E_FAIL;
  }
  std::lock_guard guard(lock_);
  const uint32_t group_index = handle / kTilesPerGroup;
  const int slot = handle % kTilesPerGroup;
  Group& group = groups_[group_index];
  buffer.nStride = TileStride(group.format);
  buffer.hTile = handle;
  // Taken before the block is mapped, so the slot cannot be given to another tile while its pixels
  // are in use, even if the owner releases its handle meanwhile.
  group.slots[slot].references.fetch_add(1);
  auto* bytes = static_cast<uint8_t*>(MemoryManager()->LockBlock(group.block, kTIEBlockWrite));
  if (!bytes) {
    // The callers do not unlock after a failed lock: the reference taken goes back at once.
    buffer.pData = nullptr;
    DropReference(group_index, slot);
    return E_FAIL;
  }
  buffer.pData = bytes + group.slots[slot].offset;
  return S_OK;
}

void CTIETileManager::UnlockTile(STIETileBuffer& buffer) {
  if (buffer.hTile == 0) return;
  if (buffer.hTile < 0) {
    if (sparse_) sparse_->UnlockConstantTile(buffer);
    return;
  }
  std::lock_guard guard(lock_);
  const uint32_t group_index = buffer.hTile / kTilesPerGroup;
  // The block is unlocked first because dropping the reference may free the group and its block.
  // The handle in the buffer must still be the one LockTile stored.
  MemoryManager()->UnlockBlock(groups_[group_index].block, false);
  DropReference(group_index, buffer.hTile % kTilesPerGroup);
}

TIETileHandle CTIETileManager::GetConstantTile(TIEImageBufferType format, int which, uint32_t* stamp) {
  return sparse_ ? sparse_->GetConstantTile(format, which, stamp) : 0;
}
