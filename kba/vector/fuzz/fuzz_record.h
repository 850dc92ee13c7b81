// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz targets' input as a transport record: its bytes in memory of their own, the size word
// made the input's length, as a record read from a file lies in a block of exactly its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "kba/styles.h"

// Null for an input shorter than a record's header or longer than a size word holds.
inline std::unique_ptr<uint8_t[]> RecordOfInput(const uint8_t* data, size_t size) {
  if (size < sizeof(tagORVTRANSPORTHEADER_RT) || size > UINT32_MAX) return nullptr;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
  std::memcpy(bytes.get(), data, size);
  reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.get())->size = static_cast<uint32_t>(size);
  return bytes;
}
