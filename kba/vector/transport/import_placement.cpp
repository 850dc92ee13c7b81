// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/transport/import_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "kba/orv_plugin.h"

namespace {

// Horizontal and vertical extents overlap, edges included.
bool Overlap(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Sides and places are worked out in 64 bits, since a box may span the whole coordinate range;
// what lands outside it is kept at its edge.
LONG Clamped(int64_t value) {
  return static_cast<LONG>(std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}
int64_t Side(LONG low, LONG high) { return static_cast<int64_t>(high) - low; }

RECT Centred(const RECT& box, const RECT& target) {
  const int64_t width = Side(box.left, box.right), height = Side(box.top, box.bottom);
  // A box 100 wide on a target from 200 to 500 gets 200 + 150 - 50 = 300 as its left side and 400
  // as its right. Each side is clamped on its own, so a box pushed past the coordinate range loses
  // size.
  const int64_t left = target.left + Side(target.left, target.right) / 2 - width / 2;
  const int64_t top = target.top + Side(target.top, target.bottom) / 2 - height / 2;
  return {Clamped(left), Clamped(top), Clamped(left + width), Clamped(top + height)};
}

}  // namespace

// The flags are tried in this order and the first one set decides, so fitting wins over both kinds
// of centring. `placed` is written only when the answer is true.
bool KvdPlaceImportedBox(uint32_t flags, const RECT& box, const RECT& target, POINT insertion, RECT* placed) {
  if (flags & kPlaceFitHalf) {
    // The box's larger side becomes half the target's smaller side, up or down, keeping its
    // proportions. On a target of 400 x 200 a box of 400 x 200 is scaled by 0.25 to 100 x 50.
    const double side = static_cast<double>(std::min(Side(target.left, target.right), Side(target.top, target.bottom))) / 2.0;
    const auto width = static_cast<double>(Side(box.left, box.right));
    const auto height = static_cast<double>(Side(box.top, box.bottom));
    const double larger = std::max(width, height);
    // A box without extent keeps its size, which also avoids dividing by zero.
    const double scale = larger > 0 ? side / larger : 1.0;
    *placed = {insertion.x, insertion.y, Clamped(insertion.x + static_cast<int64_t>(width * scale)),
               Clamped(insertion.y + static_cast<int64_t>(height * scale))};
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
