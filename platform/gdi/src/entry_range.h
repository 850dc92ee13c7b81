// SPDX-License-Identifier: GPL-3.0-or-later
// The range rule of the functions that read or write part of a table of entries (colour
// tables, palettes): from `start` on, at most `count` entries, never past the end.
#pragma once

#include <algorithm>
#include <cstddef>

#include "platform/win/types.h"

namespace kp::gdi {

// How many entries a call for `count` entries from `start` on touches in a table of `size`.
inline UINT EntryRangeCount(size_t size, UINT start, UINT count) {
  if (start >= size) return 0;
  return static_cast<UINT>(std::min<size_t>(count, size - start));
}

}  // namespace kp::gdi
