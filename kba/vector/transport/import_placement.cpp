// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/transport/import_placement.h"

#include <algorithm>

#include "kba/orv_plugin.h"

namespace {

// Horizontal and vertical extents overlap, edges included.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT Centred(const RECT& box, const RECT& target) {
  const LONG width = box.right - box.left, height = box.bottom - box.top;
  const LONG left = target.left + (target.right - target.left) / 2 - width / 2;
  const LONG top = target.top + (target.bottom - target.top) / 2 - height / 2;
  return {left, top, left + width, top + height};
}

}  // namespace

bool KvdPlaceImportedBox(uint32_t flags, const RECT& box, const RECT& target, POINT insertion, RECT* placed) {
  if (flags & kPlaceFitHalf) {
    const double side = std::min(target.right - target.left, target.bottom - target.top) / 2.0;
    const double width = box.right - box.left, height = box.bottom - box.top;
    const double larger = std::max(width, height);
    const double scale = larger > 0 ? side / larger : 1.0;
    *placed = {insertion.x, insertion.y, insertion.x + static_cast<LONG>(width * scale),
               insertion.y + static_cast<LONG>(height * scale)};
    return true;
  }
  if (flags & kPlaceCentreUnlessOver) {
    if (Overlap(box, target)) return false;
    *placed = Centred(box, target);
    return true;
  }
  if (flags & kPlaceCentre) {
    *placed = Centred(box, target);
    return true;
  }
  return false;
}
