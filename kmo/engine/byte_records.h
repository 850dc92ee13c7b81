// SPDX-License-Identifier: GPL-3.0-or-later
// Little-endian fields of the stream records that travel between the engine's producers and the
// disc encoder (the machines the suite runs on are little-endian).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

template <typename T>
void AppendLe(std::string& record, T value) {
  static_assert(std::is_arithmetic_v<T>);
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  record.append(bytes, sizeof(T));
}

template <typename T>
T ReadLe(const void* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}
