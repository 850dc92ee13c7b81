// SPDX-License-Identifier: GPL-3.0-or-later
// The memory of one document's tiles and linear buffers, kept outside the process heap in
// blocks backed by temporary swap files (or by anonymous memory when the swap volume is
// nearly full) and mapped into the address space only while in use. An idle-priority thread
// unmaps the views that nobody has locked for five seconds.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "kba/tie_objects.h"
#include "platform/win/types.h"

struct STIEMemoryStatistics {
  int64_t mappingBytes;  // blocks that have backing storage
  int64_t viewBytes;     // blocks mapped into the address space
  int64_t freeBytes;     // free bytes on the swap folder's volume available to the caller
};

// What the manager asks of the system, replaceable so that the free-space and age rules can be
// tested: the free bytes available on the volume of a folder (0 when unknown) and a
// millisecond tick count that may wrap.
struct STIEMemorySystem {
  std::function<uint64_t(const std::string& folder)> freeBytes;
  std::function<uint32_t()> ticks;
  static STIEMemorySystem Real();
};

// The access a block is locked for (the mapping allows both either way).
constexpr int kTIEBlockRead = 2;
constexpr int kTIEBlockWrite = 4;

class CTIEMemoryManager : public CTIEReferenceable {
 public:
  static constexpr uint32_t kBlockCount = 65536;
  static constexpr uint32_t kIdleAge = 5000;

  // A new manager (one reference), or null when its table or thread cannot be had. A null
  // folder means the user's cache folder, `$XDG_CACHE_HOME/kelvo/swap` (made when missing).
  static CTIEMemoryManager* Create(const wchar_t* swapDirectory, const wchar_t* name, int tag,
                                   STIEMemorySystem system = STIEMemorySystem::Real());

  // The index of a new block with one owner, 0 when every entry is in use. With `createNow`
  // its storage is reserved at once; a failure then shows at the first lock.
  uint32_t AllocateBlock(uint32_t size, bool createNow);
  void AddRefBlock(uint32_t block);
  // The last owner frees the block, its view and its storage (the swap file disappears).
  void ReleaseBlock(uint32_t block);
  // The block's first byte, mapped for reading and writing whatever `access` says; null when
  // its storage cannot be reserved or it cannot be mapped.
  void* LockBlock(uint32_t block, int access);
  // The view that stays mapped after the call, or null.
  void* UnlockBlock(uint32_t block, bool unmapNow);
  // Unmaps every unlocked view whose last unlock lies at least `age` milliseconds back; busy
  // entries are skipped, never waited for.
  void UnmapIdleBlocks(uint32_t age);
  HRESULT GetStatistics(STIEMemoryStatistics& out);

  const std::string& SwapDirectory() const { return swap_directory_; }

 private:
  struct Entry;
  class EntryHold;

  CTIEMemoryManager(std::string swapDirectory, const wchar_t* name, int tag, STIEMemorySystem system,
                    std::unique_ptr<Entry[]> table);
  ~CTIEMemoryManager() override;

  // The lowest free entry's index, marked in use; 0 when every entry is in use.
  uint32_t TakeLowestFreeIndex();
  void GiveBackIndex(uint32_t index);
  HRESULT CreateStorage(Entry& entry);
  void* MapView(Entry& entry);
  void Unmap(void* view, uint32_t size);
  void AddTotal(uint64_t& total, int64_t bytes);
  void IdleLoop();

  const std::string swap_directory_;
  const STIEMemorySystem system_;
  std::unique_ptr<Entry[]> table_;
  // One bit per entry, set while it is in use; entry 0 is never used.
  std::mutex in_use_lock_;
  std::array<uint64_t, kBlockCount / 64> in_use_{1};
  std::mutex totals_lock_;
  uint64_t mapping_total_ = 0;
  uint64_t view_total_ = 0;
  std::mutex stop_lock_;
  std::condition_variable stop_signal_;
  bool stop_ = false;
  std::thread idle_thread_;
};
