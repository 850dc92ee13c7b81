// SPDX-License-Identifier: GPL-3.0-or-later
// Streams over a block of memory; the exported calls are in "kba/kim_metadata.h".
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim_metadata.h"
#include "kba/kim_streams.h"

// The bytes a memory stream holds now: the caller's block, or the stream's own copy once a
// growable stream grew past it. Empty for a stream that is not a memory stream.
std::vector<BYTE> KimMemoryStreamBytes(const tagSTREAMCB* stream);

// A memory stream for the lifetime of the object: reading a caller's block (writes move
// nothing), or, without a block, an empty stream that grows as it is written.
class MemoryStreamScope {
 public:
  MemoryStreamScope(const BYTE* bytes, uint32_t count);
  MemoryStreamScope();
  ~MemoryStreamScope();
  MemoryStreamScope(const MemoryStreamScope&) = delete;
  MemoryStreamScope& operator=(const MemoryStreamScope&) = delete;

  explicit operator bool() const { return open_; }
  tagSTREAMCB* stream() { return &stream_; }

 private:
  tagSTREAMCB stream_{};
  bool open_ = false;
};
