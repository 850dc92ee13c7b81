// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's 64-byte aligned blocks: tables, tiles and buffers handed to callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Null when the memory cannot be had.
void* TIEAlignedAlloc(size_t bytes);
// Does nothing for null.
void TIEAlignedFree(void* block);

// A worker's set of scratch buffers: one block of `bytes` for each pointer.
struct STIEAlignedRequest {
  uint8_t** buffer;
  size_t bytes;
};
// Frees every buffer and sets it to null.
void TIEAlignedFreeAll(std::initializer_list<uint8_t**> buffers);
// Allocates every buffer; without memory for one, frees them all and answers false.
bool TIEAlignedAllocAll(std::initializer_list<STIEAlignedRequest> requests);
