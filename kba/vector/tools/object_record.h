// SPDX-License-Identifier: GPL-3.0-or-later
// A new object's transport record as the creation tools build it: the 36-byte header, the
// kind's data, then the style ids and their roles side by side in two arrays.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/styles.h"

class ObjectRecord {
 public:
  // A record of `type` with `data_size` bytes of the kind's data (zeroed) and `styles` style
  // slots, each empty (no style, role 0); the object id says "new object".
  ObjectRecord(uint32_t type, uint32_t data_size, uint32_t styles);

  tagORVTRANSPORTHEADER_RT* Header() { return reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes_.data()); }
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  // Writes a value at a byte offset of the record.
  template <typename T>
  void Put(uint32_t offset, const T& value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
  }
  void PutBytes(uint32_t offset, const void* data, uint32_t size) { std::memcpy(bytes_.data() + offset, data, size); }
  void SetStyle(uint32_t slot, uint32_t id, uint32_t role);

 private:
  std::vector<uint8_t> bytes_;
};
