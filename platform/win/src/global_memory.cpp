// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win/errors.h"
#include "platform/win/src/kernel_handles.h"

namespace {

// Serves heap memory through handles, with a record of each live block in one process-wide table.
// Later calls look the handle up under the table's mutex, so an unknown one is rejected without
// being dereferenced. The lock count ties the calls together: while it is above zero,
// GlobalReAlloc refuses to move the memory, so a pointer from GlobalLock holds until the last
// unlock or GlobalFree.
struct FreeDeleter {
  void operator()(void* memory) const { std::free(memory); }
};

struct Block {
  std::unique_ptr<BYTE, FreeDeleter> memory;
  size_t size = 0;
  int locks = 0;
};

// Blocks by handle. A movable block's handle is the address of its table record, a fixed
// block's the address of its memory; both are unique while the block lives.
struct BlockTable {
  std::mutex lock;
  std::map<HGLOBAL, std::unique_ptr<Block>> blocks;
};

BlockTable& Table() {
  static BlockTable table;
  return table;
}

// The block of a handle (the caller holds the table's lock), or null (ERROR_INVALID_HANDLE).
Block* Find(BlockTable& table, HGLOBAL handle) {
  const auto found = table.blocks.find(handle);
  if (found != table.blocks.end()) return found->second.get();
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  return kp::kernel::Guarded<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
  auto block = std::make_unique<Block>();
  // A block of 0 bytes still gets memory of its own, so that its handle stays unique.
  block->memory.reset(static_cast<BYTE*>((flags & GMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1)
                                                                  : std::malloc(bytes ? bytes : 1)));
  if (!block->memory) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  block->size = bytes;
  // Must be read before the move below empties `block`; the record itself keeps its heap address
  // when the map takes it over.
  const HGLOBAL handle = (flags & GMEM_MOVEABLE) ? static_cast<HGLOBAL>(block.get())
                                                 : static_cast<HGLOBAL>(block->memory.get());
  BlockTable& table = Table();
  const std::lock_guard guard(table.lock);
  table.blocks.emplace(handle, std::move(block));
  return handle;
  });
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t bytes, UINT flags) {
  BlockTable& table = Table();
  const std::lock_guard guard(table.lock);
  Block* block = Find(table, handle);
  if (!block) return nullptr;
  // A movable block's key is its record's address, so its memory may move. A fixed block's key is
  // the memory address itself, so it is refused here, even for shrinking.
  const bool movable = handle == static_cast<HGLOBAL>(block);
  BYTE* const grown = movable && block->locks == 0
                          ? static_cast<BYTE*>(std::realloc(block->memory.get(), bytes ? bytes : 1))
                          : nullptr;
  if (!grown) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  (void)block->memory.release();
  // realloc has already disposed of the old memory, so the old pointer is released rather than
  // freed.
  block->memory.reset(grown);
  // Needs the old size, so it runs before the update: growing from 10 to 16 bytes clears bytes 10
  // to 15.
  if ((flags & GMEM_ZEROINIT) && bytes > block->size) std::memset(grown + block->size, 0, bytes - block->size);
  block->size = bytes;
  return handle;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  BlockTable& table = Table();
  const std::lock_guard guard(table.lock);
  if (!Find(table, handle)) return handle;
  // Frees the memory along with the record, whatever the lock count.
  table.blocks.erase(handle);
  return nullptr;
}

void* GlobalLock(HGLOBAL handle) {
  BlockTable& table = Table();
  const std::lock_guard guard(table.lock);
  Block* block = Find(table, handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->memory.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  BlockTable& table = Table();
  const std::lock_guard guard(table.lock);
  Block* block = Find(table, handle);
  if (!block) return FALSE;
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  // With 2 locks, the first unlock returns TRUE, the second FALSE with ERROR_SUCCESS, a third
  // FALSE with ERROR_NOT_LOCKED.
  if (--block->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

size_t GlobalSize(HGLOBAL handle) {
  BlockTable& table = Table();
  const std::lock_guard guard(table.lock);
  const Block* block = Find(table, handle);
  // A 0-byte block also gives 0; only an unknown handle sets the last error.
  return block ? block->size : 0;
}
