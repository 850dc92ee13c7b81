// SPDX-License-Identifier: GPL-3.0-or-later
// A test picture of fine detail: every pixel its own grey value in 40..215, so no two positions
// look alike to the patch search.
#pragma once

#include <cstdint>

inline int FineDetail(int x, int y) {
  uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
  v ^= v >> 16, v *= 0x7FEB352Du, v ^= v >> 15, v *= 0x846CA68Bu, v ^= v >> 16;
  return 40 + static_cast<int>(v % 176);
}
