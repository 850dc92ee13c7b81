// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/aligned_memory.h"

#include <malloc.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "kba/kim/fast_memory.h"

namespace {

constexpr size_t kAlignment = 32;
// Blocks of a large picture's size and more are laid out on huge pages where the system
// gives them on request: a new block then takes a fault per 2 MiB instead of per 4 KiB.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargeBlock = size_t{8} << 20;
constexpr size_t kPage = 4096;

// Large blocks freed lately, kept for the next block of their size. A new large block costs a
// fault per page and, on huge pages, often the system's compaction of memory first: a photo's
// picture made anew at every change of a filter's setting took longer to fault in than to
// filter. A kept block is left to the system's reclaim (MADV_FREE), so it holds memory only
// while nothing else needs it; the oldest goes back once more than kCount are kept.
class KeptBlocks {
 public:
  // A kept block of `size` bytes (a multiple of the huge page), or null.
  void* Take(size_t size) {
    const std::lock_guard hold(lock_);
    for (auto at = blocks_.begin(); at != blocks_.end(); ++at) {
      if (at->size >= size && at->size < size + kHugePage) {
        void* block = at->block;
        ASAN_UNPOISON_MEMORY_REGION(block, at->size);
        blocks_.erase(at);
        return block;
      }
    }
    return nullptr;
  }

  // Keeps a large block on a huge page's boundary: false for any other, which the caller frees.
  bool Keep(void* block) {
    const size_t size = malloc_usable_size(block);
    if (size < kLargeBlock || reinterpret_cast<uintptr_t>(block) % kHugePage != 0) return false;
    madvise(block, size / kPage * kPage, MADV_FREE);
    ASAN_POISON_MEMORY_REGION(block, size);
    void* oldest = nullptr;
    {
      const std::lock_guard hold(lock_);
      blocks_.push_back({block, size});
      if (blocks_.size() > kCount) {
        oldest = blocks_.front().block;
        ASAN_UNPOISON_MEMORY_REGION(oldest, blocks_.front().size);
        blocks_.pop_front();
      }
    }
    std::free(oldest);
    return true;
  }

 private:
  static constexpr size_t kCount = 4;
  struct Kept {
    void* block;
    size_t size;
  };
  std::mutex lock_;
  std::deque<Kept> blocks_;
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
