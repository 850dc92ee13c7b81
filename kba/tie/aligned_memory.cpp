// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/aligned_memory.h"

#include <cstdlib>

// Hands out 64-byte aligned blocks from posix_memalign and releases them with free, singly or as a
// set that is allocated whole or not at all.
void* TIEAlignedAlloc(size_t bytes) {
  void* block = nullptr;
  // Zero bytes are asked for as one, so null can only mean failure.
  if (posix_memalign(&block, 64, bytes == 0 ? 1 : bytes) != 0) return nullptr;
  return block;
}

void TIEAlignedFree(void* block) { std::free(block); }

void TIEAlignedFreeAll(std::initializer_list<uint8_t**> buffers) {
  for (uint8_t** buffer : buffers) {
    TIEAlignedFree(*buffer);
    *buffer = nullptr;
  }
}

bool TIEAlignedAllocAll(std::initializer_list<STIEAlignedRequest> requests) {
  for (const STIEAlignedRequest& request : requests) {
    *request.buffer = static_cast<uint8_t*>(TIEAlignedAlloc(request.bytes));
    if (*request.buffer) continue;
    // Pointers after the failed one were never assigned, so the rollback stops there.
    for (const STIEAlignedRequest& made : requests) {
      TIEAlignedFree(*made.buffer);
      *made.buffer = nullptr;
      if (made.buffer == request.buffer) break;
    }
    return false;
  }
  return true;
}
