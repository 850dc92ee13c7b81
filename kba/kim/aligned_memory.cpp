// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/aligned_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "kba/kim/fast_memory.h"

namespace {

constexpr size_t kAlignment = 32;
// Blocks of a large picture's size and more are laid out on huge pages where the system
// gives them on request: a new block then takes a fault per 2 MiB instead of per 4 KiB.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kLargeBlock = size_t{8} << 20;

}  // namespace

void* KimAlignedAlloc(size_t size) {
  const size_t alignment = size >= kLargeBlock ? kHugePage : kAlignment;
  if (size == 0 || size > SIZE_MAX - alignment) return nullptr;
  // aligned_alloc wants a size that is a multiple of the alignment.
  const size_t rounded = (size + alignment - 1) / alignment * alignment;
  void* block = std::aligned_alloc(alignment, rounded);
  if (!block) return nullptr;
  // Only advice: where the system has no huge pages the block stays on small ones.
  if (alignment == kHugePage) madvise(block, rounded, MADV_HUGEPAGE);
  KimFastMemSet(block, 0, rounded);
  return block;
}

void KimAlignedFree(void* block) { std::free(block); }
