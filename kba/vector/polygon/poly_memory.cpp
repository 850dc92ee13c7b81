// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/polygon/poly_memory.h"

#include <cstdlib>

namespace {
// Forwards to the C allocator behind a per-thread countdown that can make one chosen malloc or
// realloc answer null.
thread_local int g_fail_countdown = 0;

bool FailsNow() {
  if (g_fail_countdown <= 0) return false;
  // From 2, the first call leaves 1 and succeeds, the second reaches 0 and fails.
  return --g_fail_countdown == 0;
}
}  // namespace

void* PolyMalloc(size_t bytes) { return FailsNow() ? nullptr : std::malloc(bytes); }

void* PolyRealloc(void* block, size_t bytes) { return FailsNow() ? nullptr : std::realloc(block, bytes); }

void PolyFree(void* block) { std::free(block); }

void PolyMemoryFailAfter(int countdown) { g_fail_countdown = countdown; }
