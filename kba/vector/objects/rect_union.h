// SPDX-License-Identifier: GPL-3.0-or-later
// The union of rectangles in the page engine: an all-zero rectangle is empty and joins nothing.
#pragma once

#include <algorithm>

#include "platform/win/types.h"

inline bool IsEmptyRect(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

inline void JoinRect(RECT* into, const RECT& r) {
  if (IsEmptyRect(r)) return;
  if (IsEmptyRect(*into)) {
    *into = r;
    return;
  }
  *into = {std::min(into->left, r.left), std::min(into->top, r.top), std::max(into->right, r.right),
           std::max(into->bottom, r.bottom)};
}
