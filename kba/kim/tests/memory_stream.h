// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only stream over bytes in memory, filled with callbacks of its own as a caller
// outside the library would, for the loader tests and the load fuzz target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "kba/kim_streams.h"

namespace kim_test {

struct MemoryStream : tagSTREAMCB {
  explicit MemoryStream(std::string data) : tagSTREAMCB{}, bytes(std::move(data)) {
    read = [](tagSTREAMCB* stream, void* buffer, int32_t count) {
      auto* self = static_cast<MemoryStream*>(stream);
      const int64_t left = static_cast<int64_t>(self->bytes.size()) - self->position;
      const int32_t moved = static_cast<int32_t>(std::clamp<int64_t>(count, 0, left));
      std::memcpy(buffer, self->bytes.data() + self->position, static_cast<size_t>(moved));
      self->position += moved;
      return moved;
    };
    write = [](tagSTREAMCB*, const void*, int32_t) { return 0; };
    seek = [](tagSTREAMCB* stream, int32_t offset, int32_t origin) {
      auto* self = static_cast<MemoryStream*>(stream);
      const int64_t size = static_cast<int64_t>(self->bytes.size());
      const int64_t base = origin == 0 ? 0 : origin == 1 ? self->position : size;
      if (base + offset < 0) return -1;
      self->position = std::min(base + offset, size);
      return 0;
    };
    tell = [](tagSTREAMCB* stream) { return static_cast<uint32_t>(static_cast<MemoryStream*>(stream)->position); };
  }

  std::string bytes;
  int64_t position = 0;
};

}  // namespace kim_test
