// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/aligned_memory.h"

#include <malloc.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "kba/kim/fast_memory.h"

namespace {

constexpr size_t kAlignment = 32;
// Blocks of a large picture's size and more are laid out on huge pages where the system
// gives them on request: a new block then takes a fault per 2 MiB instead of per 4 KiB.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargeBlock = size_t{8} << 20;

// Large blocks freed lately, kept for the next block of their size. A new large block costs a
// fault per page and, on huge pages, often the system's compaction of memory first: a photo's
// picture made anew at every change of a filter's setting took longer to fault in than to
// filter. Kept blocks stay in memory (left to the system's reclaim, they were reclaimed first
// on a busy machine and faulted in again), so they are few: the oldest goes back once the kept
// ones pass kBytes.
class KeptBlocks {
 public:
  // A kept block made for `size` bytes (a multiple of the huge page), or null. A block is kept
  // with its usable size, which holds what its alignment left over: up to a huge page and a
  // page of the system beyond the size asked.
  void* Take(size_t size) {
    static const size_t slack = kHugePage + static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const std::lock_guard hold(lock_);
    for (auto at = blocks_.begin(); at != blocks_.end(); ++at) {
      if (at->size >= size && at->size - size <= slack) {
        void* block = at->block;
        ASAN_UNPOISON_MEMORY_REGION(block, at->size);
        bytes_ -= at->size;
        blocks_.erase(at);
        return block;
      }
    }
    return nullptr;
  }

  // Keeps a large block on a huge page's boundary: false for any other, which the caller frees.
  bool Keep(void* block) {
    const size_t size = malloc_usable_size(block);
    if (size < kLargeBlock || size > kBytes || reinterpret_cast<uintptr_t>(block) % kHugePage != 0) return false;
    ASAN_POISON_MEMORY_REGION(block, size);
    std::vector<void*> oldest;
    {
      const std::lock_guard hold(lock_);
      blocks_.push_back({block, size});
      bytes_ += size;
      while (bytes_ > kBytes) {
        oldest.push_back(blocks_.front().block);
        ASAN_UNPOISON_MEMORY_REGION(blocks_.front().block, blocks_.front().size);
        bytes_ -= blocks_.front().size;
        blocks_.pop_front();
      }
    }
    for (void* freed : oldest) std::free(freed);
    return true;
  }

 private:
  static constexpr size_t kBytes = size_t{384} << 20;
  struct Kept {
    void* block;
    size_t size;
  };
  std::mutex lock_;
  std::deque<Kept> blocks_;
  size_t bytes_ = 0;
};

// Never destroyed: blocks are freed by threads that may outlive the statics.
KeptBlocks& Kept() {
  static auto* kept = new KeptBlocks;
  return *kept;
}

}  // namespace

void* KimAlignedAlloc(size_t size) {
  const size_t alignment = size >= kLargeBlock ? kHugePage : kAlignment;
  if (size == 0 || size > SIZE_MAX - alignment) return nullptr;
  // aligned_alloc wants a size that is a multiple of the alignment.
  const size_t rounded = (size + alignment - 1) / alignment * alignment;
  void* block = alignment == kHugePage ? Kept().Take(rounded) : nullptr;
  if (!block) {
    block = std::aligned_alloc(alignment, rounded);
    if (!block) return nullptr;
    // Only advice: where the system has no huge pages the block stays on small ones.
    if (alignment == kHugePage) madvise(block, rounded, MADV_HUGEPAGE);
  }
  KimFastMemSet(block, 0, rounded);
  return block;
}

void KimAlignedFree(void* block) {
  if (block && !Kept().Keep(block)) std::free(block);
}
