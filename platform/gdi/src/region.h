// SPDX-License-Identifier: GPL-3.0-or-later
// Regions as sorted lists of rectangles. Rectangles are right-bottom exclusive, never
// empty, and arranged in horizontal bands: rectangles of one band share top and bottom,
// do not touch or overlap, and run left to right; bands run top to bottom, and two
// touching bands never hold the same run of columns (they would be merged). So every
// region has exactly one form, and two regions are equal when their lists are.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/src/gdi_object.h"
#include "platform/win/types.h"

namespace kp::gdi {

// value + shift held within the range of LONG: coordinates far outside every surface stay far
// outside instead of wrapping round into it.
inline LONG ShiftClamped(LONG value, int64_t shift) {
  return static_cast<LONG>(std::clamp<int64_t>(int64_t{value} + shift, std::numeric_limits<LONG>::min(),
                                               std::numeric_limits<LONG>::max()));
}

// The set operations of CombineRgn (RGN_AND ... RGN_COPY).
enum class RegionOp { kAnd = 1, kOr = 2, kXor = 3, kDiff = 4, kCopy = 5 };

class Region {
 public:
  Region() = default;
  // The rectangle's area; nothing for an empty or inverted rectangle (the corners are
  // ordered first, as CreateRectRgn does).
  explicit Region(const RECT& rect);
  // The union of any rectangles.
  static Region FromRects(std::span<const RECT> rects);

  const std::vector<RECT>& Rects() const { return rects_; }
  bool Empty() const { return rects_.empty(); }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  // The bounding box; all zero for an empty region.
  RECT Bounds() const;

  Region Combined(const Region& other, RegionOp op) const;
  Region Intersected(const RECT& rect) const { return Combined(Region(rect), RegionOp::kAnd); }
  void Offset(LONG dx, LONG dy);
  bool Contains(LONG x, LONG y) const;
  bool Intersects(const RECT& rect) const;

  bool operator==(const Region& other) const;

 private:
  std::optional<Region> Shortcut(const Region& other, RegionOp op) const;

  std::vector<RECT> rects_;
};

// The HRGN object: a region behind a lock, as regions may be shared between threads.
class RegionObject final : public Object {
 public:
  explicit RegionObject(Region region) : region_(std::move(region)) {}

  DWORD Type() const override;
  // Regions have no GetObject description.
  int Describe(int size, void* out) const override;

  Region Get() const;
  void Set(Region region);

 private:
  mutable std::mutex lock_;
  Region region_;
};

// A copy of the region that `handle` names; nothing (ERROR_INVALID_HANDLE) when it names no
// region.
std::optional<Region> RegionOf(HRGN handle);
// Makes a region object; null (ERROR_NOT_ENOUGH_MEMORY) when the table is full.
HRGN InsertRegion(Region region);

}  // namespace kp::gdi
