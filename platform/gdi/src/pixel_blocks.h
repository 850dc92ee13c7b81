// SPDX-License-Identifier: GPL-3.0-or-later
// Page-aligned, zeroed memory for the pixels of DIB sections. Large blocks given back are
// kept for a while and handed out again: a batch of photos of one size then reuses the
// same memory instead of mapping, faulting in and unmapping fresh pages for every image,
// which costs the kernel's page zeroing and, across threads, mapping-lock contention. A block
// below a photo's size also serves a smaller size, cut to it. Small blocks come from the heap,
// or from pixel memory faulted in ahead while it lasts.
#pragma once

#include <cstddef>

namespace kp::gdi {

// A block of pixel memory, and whether it was cut from the pages faulted in ahead: a block of a
// heap size then goes back to the system, not to the heap.
struct PixelBlock {
  void* data = nullptr;
  bool faultedIn = false;
};

// A zeroed block of `size` bytes; its data are null when the system gives no memory.
PixelBlock TakePixelBlock(size_t size);

// Gives back a block that TakePixelBlock made with the same `size`.
void GivePixelBlock(const PixelBlock& block, size_t size);

}  // namespace kp::gdi
