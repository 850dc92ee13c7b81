// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/fill/fill_bounds.h"

#include <algorithm>

#include "kba/vector/geometry/flattening.h"

// Settles the area a gradient covers: the caller's bounds win, otherwise the points of all
// contours, stored end to end, are scanned once.
RECT FillBounds(const RECT* bounds, const MSPPOLY* polygons) {
  if (bounds) return *bounds;
  RECT box{};
  if (!polygons || !polygons->points) return box;
  int32_t total = 0;
  for (int32_t c = 0; c < polygons->count; ++c) total += polygons->counts[c];
  if (total < 1) return box;
  // Seeded from the first point, since an all-zero start would pull the origin into the box.
  box = {polygons->points[0].x, polygons->points[0].y, polygons->points[0].x, polygons->points[0].y};
  for (int32_t i = 1; i < total; ++i) {
    const POINT& p = polygons->points[i];
    box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  }
  return box;
}
