// SPDX-License-Identifier: GPL-3.0-or-later
// Row addressing shared by the primitives: row y of a region whose rows are `step` bytes apart.
#pragma once

#include <cstdint>
#include <type_traits>

namespace kp::ipp {

template <typename T>
T* Row(T* first, int step, int y) {
  using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(first) + static_cast<int64_t>(y) * step);
}

}  // namespace kp::ipp
