// SPDX-License-Identifier: GPL-3.0-or-later
// The union of rectangles in the page engine (an all-zero rectangle is empty and joins nothing)
// and the hit test of a grown rectangle.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/win/types.h"

inline bool IsEmptyRect(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// Whether the point lies outside the rectangle grown by the tolerance on every side, in 64-bit
// arithmetic that no coordinate at the edge of the range overflows.
inline bool OutsideGrownRect(const RECT& r, const POINT& p, int tolerance) {
  const int64_t t = tolerance;
  return p.x < r.left - t || p.x > r.right + t || p.y < r.top - t || p.y > r.bottom + t;
}

inline void JoinRect(RECT* into, const RECT& r) {
  if (IsEmptyRect(r)) return;
  if (IsEmptyRect(*into)) {
    *into = r;
    return;
  }
  *into = {std::min(into->left, r.left), std::min(into->top, r.top), std::max(into->right, r.right),
           std::max(into->bottom, r.bottom)};
}
