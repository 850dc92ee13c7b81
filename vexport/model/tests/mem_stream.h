// SPDX-License-Identifier: GPL-3.0-or-later
// A stream over a fresh memory medium for the model's tests, with a look at a stored word.
#pragma once

#include <cstdint>

#include "vexport/model/medium.h"
#include "vexport/model/stream.h"

namespace vexport::test {

struct MemStream {
  CStream* stream;
  MemStream() {
    auto* medium = new CMemMedium();
    stream = new CStream(medium);
    medium->Release();
  }
  ~MemStream() { stream->Release(); }
  MemStream(const MemStream&) = delete;
  MemStream& operator=(const MemStream&) = delete;
  // The 32-bit word at a position; the stream's position is kept.
  uint32_t At(int32_t position) {
    stream->PushPos();
    stream->Seek(position);
    int32_t value = 0;
    stream->ReadInt(value);
    stream->PopPos();
    return static_cast<uint32_t>(value);
  }
};

}  // namespace vexport::test
