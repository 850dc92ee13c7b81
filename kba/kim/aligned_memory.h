// SPDX-License-Identifier: GPL-3.0-or-later
// Plain pixel memory: 32-byte aligned blocks for the vector kernels of the image operations.
#pragma once

#include <cstddef>

// A zero-filled block of at least `size` bytes starting on a 32-byte boundary, or null. A block
// of 8 MiB or more starts on a 2 MiB boundary and is advised to the system for huge pages.
void* KimAlignedAlloc(size_t size);
// Frees a block of KimAlignedAlloc; null is allowed. The large blocks freed last, up to 384 MiB,
// are kept for the next blocks of their size.
void KimAlignedFree(void* block);
