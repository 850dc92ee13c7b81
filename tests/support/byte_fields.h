// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian fields for the test files that tests build byte by byte.
#pragma once

#include <cstdint>
#include <string>

inline std::string Le32(uint32_t value) {
  return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                     static_cast<char>(value >> 24)};
}
inline std::string Le16(uint16_t value) { return std::string{static_cast<char>(value), static_cast<char>(value >> 8)}; }
