// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/pixel_blocks.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/gdi/bitmap.h"

namespace kp::gdi {
namespace {

// Blocks from this size on are kept for reuse; smaller ones cost little to map.
constexpr size_t kKeptFromBytes = size_t{256} << 10;
// The most memory kept idle at once: one full-size photo and change.
constexpr size_t kKeptAtMostBytes = size_t{128} << 20;
// Blocks from this size on are offered huge pages.
constexpr size_t kHugePageHintBytes = size_t{4} << 20;
// The most memory kept idle in blocks below a photo's size. Such blocks come in many sizes
// (the tiles of a banded drawing, the buffers of the objects drawn in them), most of which
// never return: without a limit of their own they would fill the whole allowance and keep
// tens of megabytes that nothing takes again, while the few sizes that do come back are those
// given back last.
constexpr size_t kKeptSmallAtMostBytes = size_t{2} << 20;

struct Block {
  void* data;
  size_t size;
};

constexpr size_t kPageBytes = 4096;

size_t WholePages(size_t size) { return (size + kPageBytes - 1) / kPageBytes * kPageBytes; }

// Idle blocks, oldest first, and their total size.
class KeptBlocks {
 public:
  static KeptBlocks& Instance() {
    static auto* kept = new KeptBlocks;  // never destroyed: blocks may be given back at exit
    return *kept;
  }

  // The kept block of `size`, or else for a size below a photo's the smallest such block that
  // holds it (the caller cuts it to size), or nothing.
  std::optional<Block> Take(size_t size) {
    std::lock_guard lock(mutex_);
    auto taken = blocks_.end();
    for (auto block = blocks_.begin(); block != blocks_.end(); ++block) {
      if (block->size == size) {
        taken = block;
        break;
      }
      if (Small(block->size) && block->size > size && (taken == blocks_.end() || block->size < taken->size)) {
        taken = block;
      }
    }
    if (taken == blocks_.end()) return std::nullopt;
    const Block block = *taken;
    Forget(block.size);
    blocks_.erase(taken);
    return block;
  }

  // Keeps `block`, letting the oldest blocks go when the total would pass the limit, and
  // the oldest small ones when a small block would pass theirs; returns the blocks to unmap.
  std::vector<Block> Keep(Block block) {
    std::lock_guard lock(mutex_);
    std::vector<Block> released;
    while (!blocks_.empty() && total_ + block.size > kKeptAtMostBytes) Release(blocks_.begin(), released);
    if (Small(block.size)) {
      for (auto at = blocks_.begin(); at != blocks_.end() && small_total_ + block.size > kKeptSmallAtMostBytes;) {
        at = Small(at->size) ? Release(at, released) : at + 1;
      }
    }
    blocks_.push_back(block);
    total_ += block.size;
    if (Small(block.size)) small_total_ += block.size;
    return released;
  }

 private:
  static bool Small(size_t size) { return size < kHugePageHintBytes; }
  void Forget(size_t size) {
    total_ -= size;
    if (Small(size)) small_total_ -= size;
  }
  std::deque<Block>::iterator Release(std::deque<Block>::iterator at, std::vector<Block>& released) {
    released.push_back(*at);
    Forget(at->size);
    return blocks_.erase(at);
  }

  std::mutex mutex_;
  std::deque<Block> blocks_;
  size_t total_ = 0;
  size_t small_total_ = 0;  // of the blocks below kHugePageHintBytes
};

// Fresh pages faulted in on a thread of their own, from which new blocks are cut while they
// last: a window's first paint then finds the pages of its surface and buffers in place instead
// of faulting each one in on the painting thread. What is cut is as zeroed as a fresh mapping.
class FaultedInPages {
 public:
  static FaultedInPages& Instance() {
    static auto* pages = new FaultedInPages;  // never destroyed: blocks may be taken at exit
    return *pages;
  }

  // Takes the pages at `data` in place of any left from before.
  void Hold(char* data, size_t size) {
    std::lock_guard lock(mutex_);
    if (left_ > 0) munmap(next_, left_);
    next_ = data;
    left_ = size;
  }

  // The next whole pages that hold `size` bytes, or null when fewer are left.
  void* Cut(size_t size) {
    const size_t whole = WholePages(size);
    std::lock_guard lock(mutex_);
    if (whole > left_) return nullptr;
    char* const data = next_;
    next_ += whole;
    left_ -= whole;
    return data;
  }

 private:
  std::mutex mutex_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

// A block cut from the pixel memory faulted in ahead; its data are null once that is used up.
PixelBlock FaultedInBlock(size_t size) {
  void* const ready = FaultedInPages::Instance().Cut(size);
  return {ready, ready != nullptr};
}

PixelBlock MapBlock(size_t size) {
  if (const PixelBlock ready = FaultedInBlock(size); ready.data) return ready;
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return {};
  // Large pixel blocks (photos) are filled and read whole: huge pages save most of the cost
  // of faulting them in page by page. Only a hint; the block works the same without it.
  if (size >= kHugePageHintBytes) madvise(data, size, MADV_HUGEPAGE);
  return {data};
}

// A kept block taken for a smaller size gives the pages past that size back to the system, so
// that it holds no more memory than a fresh block of that size would; the pages it keeps are
// already faulted in. Buffers that paint a window's client come in as many sizes as the window
// has panes and layouts, so at start and on every resize most of them would otherwise be new
// pages, each costing a fault and the kernel's zeroing.
void CutToSize(const Block& block, size_t size) {
  const size_t kept = WholePages(size);
  const size_t whole = WholePages(block.size);
  if (whole > kept) munmap(static_cast<char*>(block.data) + kept, whole - kept);
}

bool Keepable(size_t size) { return size >= kKeptFromBytes && size <= kKeptAtMostBytes; }

// Blocks below the kept size, such as the buffers that controls paint through, come from the
// heap: mapping, faulting in and unmapping fresh pages for each would cost more than the
// painting.
bool FromHeap(size_t size) { return size < kKeptFromBytes; }

// Of those, blocks from this size on (a thumbnail's pixels) are cut from pages faulted in ahead
// while they last: a heap that grows for them faults its new pages in on the painting thread.
// Below it a block would leave most of its last page unused.
constexpr size_t kFaultedInFromBytes = size_t{16} << 10;

void* HeapBlock(size_t size) {
  void* data = std::aligned_alloc(kPageBytes, WholePages(size));
  if (data) std::memset(data, 0, size);
  return data;
}

}  // namespace

PixelBlock TakePixelBlock(size_t size) {
  if (FromHeap(size)) {
    if (size >= kFaultedInFromBytes) {
      if (const PixelBlock ready = FaultedInBlock(size); ready.data) return ready;
    }
    return {HeapBlock(size)};
  }
  if (Keepable(size)) {
    if (const std::optional<Block> reused = KeptBlocks::Instance().Take(size)) {
      CutToSize(*reused, size);
      std::memset(reused->data, 0, size);
      return {reused->data};
    }
  }
  return MapBlock(size);
}

void FaultInPixelMemory(size_t bytes) {
  if (bytes == 0) return;
  std::thread([whole = WholePages(bytes)] {
    void* data = mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return;
    // Each page is written once, so that every fault locks only this mapping: faulting the whole
    // block in at its mapping would hold the process's memory map for milliseconds, while the
    // other threads' mapping calls (the loading of libraries among them) waited for it.
    for (size_t at = 0; at < whole; at += kPageBytes) static_cast<volatile char*>(data)[at] = 0;
    FaultedInPages::Instance().Hold(static_cast<char*>(data), whole);
  }).detach();
}

void GivePixelBlock(const PixelBlock& block, size_t size) {
  void* const data = block.data;
  if (FromHeap(size)) {
    if (block.faultedIn) {
      munmap(data, WholePages(size));
    } else {
      std::free(data);
    }
    return;
  }
  if (!Keepable(size)) {
    munmap(data, size);
    return;
  }
  for (const Block& released : KeptBlocks::Instance().Keep({data, size})) munmap(released.data, released.size);
}

}  // namespace kp::gdi
