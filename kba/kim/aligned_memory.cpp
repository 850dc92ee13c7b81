// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/aligned_memory.h"

#include <cstdint>
#include <cstdlib>

#include "kba/kim/fast_memory.h"

namespace {

constexpr size_t kAlignment = 32;

}  // namespace

void* KimAlignedAlloc(size_t size) {
  if (size == 0 || size > SIZE_MAX - kAlignment) return nullptr;
  // aligned_alloc wants a size that is a multiple of the alignment.
  const size_t rounded = (size + kAlignment - 1) / kAlignment * kAlignment;
  void* block = std::aligned_alloc(kAlignment, rounded);
  if (block) KimFastMemSet(block, 0, rounded);
  return block;
}

void KimAlignedFree(void* block) { std::free(block); }
