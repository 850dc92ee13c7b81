// SPDX-License-Identifier: GPL-3.0-or-later
// The rectangles of the transparent blits: top-down picture coordinates with every edge
// included, either edge pair possibly reversed.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "kba/kim.h"
#include "platform/win/types.h"

inline RECT KimSortedRect(const RECT& r) {
  return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

inline bool KimRectInside(const RECT& r, HIMAGE image) {
  return r.left >= 0 && r.top >= 0 && r.right < KIMWidth(image) && r.bottom < KIMHeight(image);
}

// Clips a sorted destination rectangle to a width x height picture, moving the same edges of
// the other (sorted) rectangles by the same amounts; false when it lies wholly outside.
inline bool KimClipBlitRects(RECT& d, int width, int height, std::initializer_list<RECT*> others) {
  if (d.left > width - 1 || d.top > height - 1 || d.right < 0 || d.bottom < 0) return false;
  const LONG left = d.left < 0 ? -d.left : 0, top = d.top < 0 ? -d.top : 0;
  const LONG right = d.right > width - 1 ? d.right - (width - 1) : 0;
  const LONG bottom = d.bottom > height - 1 ? d.bottom - (height - 1) : 0;
  for (RECT* r : others) r->left += left, r->top += top, r->right -= right, r->bottom -= bottom;
  d.left += left, d.top += top, d.right -= right, d.bottom -= bottom;
  return true;
}
