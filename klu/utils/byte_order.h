// SPDX-License-Identifier: GPL-3.0-or-later
// Integers stored least significant byte first in files and blocks the programs read.
#pragma once

#include <cstdint>

inline uint32_t LoadLE32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
