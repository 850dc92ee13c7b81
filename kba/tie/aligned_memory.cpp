// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/aligned_memory.h"

#include <cstdlib>

void* TIEAlignedAlloc(size_t bytes) {
  void* block = nullptr;
  if (posix_memalign(&block, 64, bytes == 0 ? 1 : bytes) != 0) return nullptr;
  return block;
}

void TIEAlignedFree(void* block) { std::free(block); }
