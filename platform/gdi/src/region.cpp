// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/region.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace kp::gdi {
namespace {

struct Run {
  LONG left;
  LONG right;
  bool operator==(const Run&) const = default;
};

// The rectangles of the band that covers row `y` (none when no band does), advancing `pos`
// past bands that end at or above it (callers ask for rows in increasing order).
std::span<const RECT> RunsAt(const std::vector<RECT>& rects, size_t& pos, LONG y) {
  while (pos < rects.size() && rects[pos].bottom <= y) ++pos;
  if (pos == rects.size() || rects[pos].top > y) return {};
  size_t end = pos;
  while (end < rects.size() && rects[end].top == rects[pos].top) ++end;
  return std::span<const RECT>(rects).subspan(pos, end - pos);
}

bool Apply(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::kAnd:
      return a && b;
    case RegionOp::kOr:
      return a || b;
    case RegionOp::kXor:
      return a != b;
    case RegionOp::kDiff:
      return a && !b;
    case RegionOp::kCopy:
      return a;
  }
  return false;
}

// The sorted distinct values of `start` and `end` over the items of two lists.
template <class Item, class Start, class End>
std::vector<LONG> Edges(const std::vector<Item>& a, const std::vector<Item>& b, Start start, End end) {
  std::vector<LONG> edges;
  edges.reserve(2 * (a.size() + b.size()));
  for (const auto* items : {&a, &b}) {
    for (const Item& item : *items) {
      edges.push_back(item.*start);
      edges.push_back(item.*end);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

// Walks the edges of one band's runs (sorted, apart from each other) from left to right.
class RunEdges {
 public:
  explicit RunEdges(std::span<const RECT> runs) : runs_(runs) {}
  // The next edge; past the last one a value beyond every coordinate.
  int64_t Next() const {
    if (next_ == runs_.size()) return INT64_MAX;
    return inside_ ? runs_[next_].right : runs_[next_].left;
  }
  bool Inside() const { return inside_; }
  // Crosses the edge at x, if the next edge is there.
  void Cross(int64_t x) {
    if (Next() != x) return;
    if (inside_) ++next_;
    inside_ = !inside_;
  }

 private:
  std::span<const RECT> runs_;
  size_t next_ = 0;
  bool inside_ = false;
};

// The runs of `op` over two bands' runs, in `out`: each stretch between two consecutive edges
// of either is in or out as a whole; neighbouring stretches that are in are joined.
void CombineRuns(std::span<const RECT> a, std::span<const RECT> b, RegionOp op, std::vector<Run>& out) {
  out.clear();
  RunEdges in_a(a), in_b(b);
  int64_t x = std::min(in_a.Next(), in_b.Next());
  while (x != INT64_MAX) {
    in_a.Cross(x);
    in_b.Cross(x);
    const int64_t next = std::min(in_a.Next(), in_b.Next());
    if (next == INT64_MAX) break;  // both lists ended: nothing lies beyond
    if (Apply(op, in_a.Inside(), in_b.Inside())) {
      if (!out.empty() && out.back().right == x) {
        out.back().right = static_cast<LONG>(next);
      } else {
        out.push_back({static_cast<LONG>(x), static_cast<LONG>(next)});
      }
    }
    x = next;
  }
}

// Appends a band, or lengthens the band above when it touches this one with the same runs.
class BandWriter {
 public:
  void Add(LONG top, LONG bottom, const std::vector<Run>& runs) {
    if (runs.empty()) return;
    if (last_bottom_ == top && runs == last_runs_) {
      for (size_t i = rects_.size() - runs.size(); i < rects_.size(); ++i) rects_[i].bottom = bottom;
    } else {
      for (const Run& run : runs) rects_.push_back({run.left, top, run.right, bottom});
      last_runs_ = runs;
    }
    last_bottom_ = bottom;
  }
  std::vector<RECT> Take() { return std::move(rects_); }

 private:
  std::vector<RECT> rects_;
  std::vector<Run> last_runs_;
  std::optional<LONG> last_bottom_;
};

}  // namespace

Region::Region(const RECT& rect) {
  const RECT ordered{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                     std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)};
  if (ordered.left < ordered.right && ordered.top < ordered.bottom) rects_.push_back(ordered);
}

// Halves are joined pairwise, so n rectangles take about log n rounds of combining.
Region Region::FromRects(std::span<const RECT> rects) {
  if (rects.empty()) return Region();
  if (rects.size() == 1) return Region(rects[0]);
  const size_t half = rects.size() / 2;
  return FromRects(rects.first(half)).Combined(FromRects(rects.subspan(half)), RegionOp::kOr);
}

int Region::Complexity() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Region::Bounds() const {
  if (rects_.empty()) return RECT{};
  RECT box{rects_.front().left, rects_.front().top, rects_.front().right, rects_.back().bottom};
  for (const RECT& rect : rects_) {
    box.left = std::min(box.left, rect.left);
    box.right = std::max(box.right, rect.right);
  }
  return box;
}

// The answers that need no walk over the bands: an operand that is empty or lies apart from
// the other, and two single rectangles that meet (the common clip of a window DC).
std::optional<Region> Region::Shortcut(const Region& other, RegionOp op) const {
  if (op == RegionOp::kCopy) return *this;
  if (op == RegionOp::kOr || op == RegionOp::kXor) {
    if (other.Empty()) return *this;
    if (Empty()) return other;
    return std::nullopt;
  }
  const RECT a = Bounds(), b = other.Bounds();
  const bool apart = Empty() || other.Empty() || a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                     b.bottom <= a.top;
  if (apart) return op == RegionOp::kAnd ? Region() : *this;
  if (op == RegionOp::kAnd && rects_.size() == 1 && other.rects_.size() == 1) {
    return Region(RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)});
  }
  return std::nullopt;
}

Region Region::Combined(const Region& other, RegionOp op) const {
  if (auto shortcut = Shortcut(other, op)) return std::move(*shortcut);
  const std::vector<LONG> edges = Edges(rects_, other.rects_, &RECT::top, &RECT::bottom);
  BandWriter writer;
  size_t pos_a = 0;
  size_t pos_b = 0;
  std::vector<Run> runs;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    CombineRuns(RunsAt(rects_, pos_a, edges[i]), RunsAt(other.rects_, pos_b, edges[i]), op, runs);
    writer.Add(edges[i], edges[i + 1], runs);
  }
  Region result;
  result.rects_ = writer.Take();
  return result;
}

void Region::Offset(LONG dx, LONG dy) {
  for (RECT& rect : rects_) {
    rect = {ShiftClamped(rect.left, dx), ShiftClamped(rect.top, dy), ShiftClamped(rect.right, dx),
            ShiftClamped(rect.bottom, dy)};
  }
  // A rectangle pushed against the end of the range has no area left.
  std::erase_if(rects_, [](const RECT& r) { return r.left >= r.right || r.top >= r.bottom; });
}

bool Region::Contains(LONG x, LONG y) const {
  return std::any_of(rects_.begin(), rects_.end(), [&](const RECT& r) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
  });
}

bool Region::Intersects(const RECT& rect) const { return !Intersected(rect).Empty(); }

bool Region::operator==(const Region& other) const {
  return std::equal(rects_.begin(), rects_.end(), other.rects_.begin(), other.rects_.end(),
                    [](const RECT& a, const RECT& b) {
                      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
                    });
}

DWORD RegionObject::Type() const { return OBJ_REGION; }

int RegionObject::Describe(int /*size*/, void* /*out*/) const { return 0; }

Region RegionObject::Get() const {
  std::lock_guard lock(lock_);
  return region_;
}

void RegionObject::Set(Region region) {
  std::lock_guard lock(lock_);
  region_ = std::move(region);
}

std::optional<Region> RegionOf(HRGN handle) {
  const auto object = LookupObjectAs<RegionObject>(handle);
  if (!object) return std::nullopt;
  return object->Get();
}

HRGN InsertRegion(Region region) {
  return static_cast<HRGN>(InsertObject(std::make_shared<RegionObject>(std::move(region))));
}

}  // namespace kp::gdi
