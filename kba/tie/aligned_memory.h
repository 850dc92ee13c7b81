// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's 64-byte aligned blocks: tables, tiles and buffers handed to callers.
#pragma once

#include <cstddef>

// Null when the memory cannot be had.
void* TIEAlignedAlloc(size_t bytes);
// Does nothing for null.
void TIEAlignedFree(void* block);
