// SPDX-License-Identifier: GPL-3.0-or-later
// Image memory: every block starts on a 32-byte boundary and every row is padded to a
// multiple of 32 bytes, so rows stay aligned for the widest vector loads.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/ipp/ippi.h"

namespace {

constexpr int64_t kAlignment = 32;

void* AllocateRows(int width, int height, int element_bytes, int* step) {
  if (!step || width <= 0 || height <= 0) return nullptr;
  const int64_t row = (static_cast<int64_t>(width) * element_bytes + kAlignment - 1) / kAlignment * kAlignment;
  if (row > std::numeric_limits<int>::max() || row > std::numeric_limits<int64_t>::max() / height) return nullptr;
  void* block = std::aligned_alloc(static_cast<size_t>(kAlignment), static_cast<size_t>(row * height));
  if (block) *step = static_cast<int>(row);
  return block;
}

}  // namespace

Ipp8u* ippiMalloc_8u_C1(int width, int height, int* step) {
  return static_cast<Ipp8u*>(AllocateRows(width, height, 1, step));
}

Ipp32f* ippiMalloc_32f_C1(int width, int height, int* step) {
  return static_cast<Ipp32f*>(AllocateRows(width, height, sizeof(Ipp32f), step));
}

void ippiFree(void* block) { std::free(block); }
