// SPDX-License-Identifier: GPL-3.0-or-later
// Memory blocks of the IPL layer: one-row images of the primitives' allocator, 32-byte aligned.
#pragma once

#include <memory>

#include "platform/ipp/ippi.h"

// A block of `count` bytes or floats, or null for a count below 1 or no memory.
void* iplMalloc(int count);
float* iplMallocFloat(int count);
// Null is allowed.
void iplFree(void* block);

struct IplFreeBlock {
  void operator()(void* block) const { iplFree(block); }
};
// A block that iplFree releases when the owner ends.
using IplBlock = std::unique_ptr<Ipp8u, IplFreeBlock>;
