// SPDX-License-Identifier: GPL-3.0-or-later
// The polygon core's memory: malloc, realloc and free, with every result tested by the caller.
// Tests make the n-th next allocation of their own thread fail to prove that a failure becomes
// "no result" without a leak.
#pragma once

#include <cstddef>

void* PolyMalloc(size_t bytes);
// Like realloc: on failure null is answered and `block` stays valid.
void* PolyRealloc(void* block, size_t bytes);
void PolyFree(void* block);

// Grows `array` (of `capacity` elements of T) to exactly `wanted` elements; false when memory
// cannot be obtained, the array then unchanged.
template <typename T>
bool PolyResize(T*& array, int& capacity, int wanted) {
  if (wanted <= capacity) return true;
  void* grown = PolyRealloc(array, sizeof(T) * static_cast<size_t>(wanted));
  if (!grown) return false;
  array = static_cast<T*>(grown);
  capacity = wanted;
  return true;
}

// For tests: the `countdown`-th allocation from now on this thread fails (1 the next one);
// 0 switches failures off.
void PolyMemoryFailAfter(int countdown);
