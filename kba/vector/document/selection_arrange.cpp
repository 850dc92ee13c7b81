// SPDX-License-Identifier: GPL-3.0-or-later
// Arranging the selection's top-level items against a reference rectangle: aligning their edges
// or centres, giving them one size, and distributing them evenly. Every item is carried from
// its geometry bounds onto a target rectangle worked out in integer arithmetic (each halving
// and division truncating), and a group by its leaf objects.
#include <algorithm>
#include <cstdlib>

#include "kba/vector/document/document_data.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/objects/object_holder.h"

namespace {

enum : uint32_t {
  kUndoAlign = 2244,
  kUndoDistribute = 2251,
  kUndoSameSize = 2264,
};

enum : uint32_t { kArrangeAlign = 0, kArrangeSameSize = 1, kArrangeInSelectionOrder = 2, kArrangeInPositionOrder = 3 };
enum : uint32_t { kReferenceNone = 0, kReferenceFirst = 1, kReferenceSelection = 2, kReferencePage = 3 };

// The horizontal and vertical rules of the flags.
constexpr uint32_t kLeft = 0x1, kCentre = 0x2, kRight = 0x4, kGaps = 0x8;
constexpr uint32_t kTop = 0x10, kMiddle = 0x20, kBottom = 0x40, kVerticalGaps = 0x80;

LONG Width(const RECT& r) { return std::abs(r.right - r.left); }
LONG Height(const RECT& r) { return std::abs(r.bottom - r.top); }

// An item to arrange and its geometry bounds.
struct Placed {
  tagOBJECTDATA item;
  RECT c;
};

// The matrix given to every leaf object of the item: a group's direct members, and nested
// groups' members in turn.
HRESULT TransformLeaves(const tagOBJECTDATA& item, const tagTRANSFORMMATRIX2D& matrix) {
  if (!item.holder->IsGroupBegin()) return item.holder->Transform(&matrix);
  CStdServer* objects = static_cast<CKWLayer*>(item.layer->Data())->Objects();
  for (CStdNode* node = objects->GetNext(item.object); node && node != item.holder->group_end;
       node = objects->GetNext(node)) {
    CAbsObject* member = CKWDoc::HolderOf(node);
    if (member->group_link != item.object) continue;
    const HRESULT moved = TransformLeaves({item.layer, item.page, node, member}, matrix);
    if (FAILED(moved)) return moved;
  }
  return S_OK;
}

// The sort key of an item for distributing in position order; false when the flags name no
// single rule.
bool SortKey(uint32_t flags, const RECT& c, LONG& key) {
  switch (flags & 0xFF) {
    case kLeft: key = c.left; return true;
    case kCentre:
    case kGaps: key = c.left + Width(c) / 2; return true;
    case kRight: key = c.right; return true;
    case kTop: key = c.top; return true;
    case kMiddle:
    case kVerticalGaps: key = c.top + Height(c) / 2; return true;
    case kBottom: key = c.bottom; return true;
    default: return false;
  }
}

// A bubble sort that swaps only on a strictly smaller key, so equal keys keep their order.
void SortByPosition(std::vector<Placed>& items, uint32_t flags) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t i = 0; i + 1 < items.size(); ++i) {
      LONG here = 0, next = 0;
      if (!SortKey(flags, items[i].c, here) || !SortKey(flags, items[i + 1].c, next)) return;
      if (next < here) {
        std::swap(items[i], items[i + 1]);
        swapped = true;
      }
    }
  }
}

// One axis of a distribution: the reference's start and extent, the first and last items'
// extents, the sum of all extents, and the item count less one.
struct Axis {
  LONG start, end, extent, first, last, sum, m;
  // The new start of item j of extent e, after the previous target ended at `previous_end`.
  LONG Start(uint32_t rule, LONG j, LONG e, LONG previous_end) const {
    const long long jj = j;
    switch (rule) {
      case 1: return static_cast<LONG>(start + ((extent - last) * jj) / m);
      case 2: return static_cast<LONG>(start + ((extent - last / 2 - first / 2) * jj) / m - e / 2 + first / 2);
      case 4: return static_cast<LONG>(start + first + ((extent - first) * jj) / m - e);
      default: return previous_end + (extent - sum) / m;
    }
  }
};

// The rule of one axis as the horizontal values name it (1, 2, 4, 8), 0 for none.
uint32_t Rule(uint32_t part) { return part == 1 || part == 2 || part == 4 || part == 8 ? part : 0; }

}  // namespace

RECT CSelection::GeometryOf(const tagOBJECTDATA& item) const {
  RECT r{};
  item.holder->GetRepRect(styles_, &r, kBoundsGeometry);
  return r;
}

HRESULT CSelection::MoveItemsOnto(const std::vector<tagOBJECTDATA>& items, uint32_t name,
                                  const std::function<RECT(size_t, const RECT&)>& place) {
  const int32_t page = info_.page;
  BeginChange();
  const RECT saved = info_.drawn_bounds;
  HRESULT result = S_OK;
  {
    const UndoStepScope step(document_, name);
    for (size_t i = 0; i < items.size() && SUCCEEDED(result); ++i) {
      const RECT c = GeometryOf(items[i]);
      const RECT n = place(i, c);
      double v[6];
      mtMakeRectTrnMatrix(v, nullptr, &c, &n);
      result = TransformLeaves(items[i], tagTRANSFORMMATRIX2D{v[0], v[1], v[2], v[3], v[4], v[5]});
    }
  }
  Rebuild();
  InvalidateOldAndNew(page, saved);
  info_.last_command = FAILED(result) ? 1 : 13;
  EndChange();
  return FAILED(result) ? result : S_OK;
}

HRESULT CSelection::ArrangeObjects(uint32_t kind, uint32_t flags, uint32_t reference) {
  if (!pages_ || !info_.count) return S_FALSE;
  if (kind > kArrangeInPositionOrder) return E_INVALIDARG;
  const int32_t n = info_.top_level;
  std::vector<tagOBJECTDATA> items = TopLevelItems();
  RECT r{};
  switch (reference) {
    case kReferenceNone:
      if (kind != kArrangeSameSize) return E_INVALIDARG;
      break;
    case kReferenceFirst: r = GeometryOf(items.front()); break;
    case kReferenceSelection: r = info_.bounds; break;
    case kReferencePage: document_->GetPageRect(&r); break;
    default: return E_INVALIDARG;
  }
  const int32_t movers = n - (reference == kReferenceFirst ? 1 : 0);
  // The reference item stays where it is.
  if (reference == kReferenceFirst) items.erase(items.begin());
  switch (kind) {
    case kArrangeAlign: return movers < 1 ? S_FALSE : Align(items, flags, r);
    case kArrangeSameSize: return n < 2 ? S_FALSE : SameSize(TopLevelItems(), flags);
    default: return movers < 2 ? S_FALSE : Distribute(std::move(items), kind, flags, r);
  }
}

HRESULT CSelection::Align(const std::vector<tagOBJECTDATA>& items, uint32_t flags, const RECT& r) {
  return MoveItemsOnto(items, kUndoAlign, [&](size_t, const RECT& c) {
    RECT n = c;
    const LONG w = Width(c), h = Height(c);
    switch (flags & 0xF) {
      case kLeft: n.left = r.left, n.right = r.left + w; break;
      case kCentre: n.left = r.left + Width(r) / 2 - w / 2, n.right = n.left + w; break;
      case kRight: n.right = r.right, n.left = r.right - w; break;
      default: break;
    }
    switch (flags & 0xF0) {
      case kTop: n.top = r.top, n.bottom = r.top + h; break;
      case kMiddle: n.top = r.top + Height(r) / 2 - h / 2, n.bottom = n.top + h; break;
      case kBottom: n.bottom = r.bottom, n.top = r.bottom - h; break;
      default: break;
    }
    return n;
  });
}

HRESULT CSelection::SameSize(const std::vector<tagOBJECTDATA>& items, uint32_t flags) {
  // The target extent by the rule in the 4 bits at `shift`: average, largest, smallest.
  const auto target = [&](int shift, LONG (*extent)(const RECT&), LONG& out) {
    const uint32_t rule = (flags >> shift) & 0xF;
    if (rule != 1 && rule != 2 && rule != 4) return false;
    long long sum = 0;
    LONG largest = 0, smallest = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      const LONG e = extent(GeometryOf(items[i]));
      sum += e;
      largest = i == 0 ? e : std::max(largest, e);
      smallest = i == 0 ? e : std::min(smallest, e);
    }
    out = rule == 1 ? static_cast<LONG>(sum / static_cast<long long>(items.size())) : rule == 2 ? largest : smallest;
    return true;
  };
  LONG width = 0, height = 0;
  const bool widths = target(8, Width, width), heights = target(12, Height, height);
  if (!widths && !heights) return S_FALSE;
  // Each item keeps its centre.
  return MoveItemsOnto(items, kUndoSameSize, [&](size_t, const RECT& c) {
    RECT n = c;
    if (widths) n.left = c.left + Width(c) / 2 - width / 2, n.right = n.left + width;
    if (heights) n.top = c.top + Height(c) / 2 - height / 2, n.bottom = n.top + height;
    return n;
  });
}

HRESULT CSelection::Distribute(std::vector<tagOBJECTDATA> items, uint32_t kind, uint32_t flags, const RECT& r) {
  std::vector<Placed> list;
  LONG sum_w = 0, sum_h = 0;
  for (const tagOBJECTDATA& item : items) {
    const RECT c = GeometryOf(item);
    list.push_back({item, c});
    sum_w += Width(c);
    sum_h += Height(c);
  }
  if (kind == kArrangeInPositionOrder) SortByPosition(list, flags);
  const RECT& f = list.front().c;
  const RECT& l = list.back().c;
  const LONG m = static_cast<LONG>(list.size()) - 1;
  const Axis across{r.left, r.right, Width(r), Width(f), Width(l), sum_w, m};
  const Axis down{r.top, r.bottom, Height(r), Height(f), Height(l), sum_h, m};
  const uint32_t horizontal = Rule(flags & 0xF), vertical = Rule((flags & 0xF0) >> 4);
  items.clear();
  for (const Placed& p : list) items.push_back(p.item);
  RECT previous{};
  return MoveItemsOnto(items, kUndoDistribute, [&](size_t index, const RECT&) {
    // The bounds as they were listed: a group's members all move by their group's rectangle.
    const RECT& c = list[index].c;
    const LONG j = static_cast<LONG>(index), w = Width(c), h = Height(c);
    RECT n = c;
    if (horizontal) {
      if (j == 0) {
        n.left = across.start;
      } else if (j == m) {
        n.left = across.end - w;
      } else {
        n.left = across.Start(horizontal, j, w, previous.right);
      }
      n.right = n.left + w;
    }
    if (vertical) {
      if (j == 0) {
        n.top = down.start;
      } else if (j == m) {
        n.top = down.end - h;
      } else {
        n.top = down.Start(vertical, j, h, previous.bottom);
      }
      n.bottom = n.top + h;
    }
    previous = n;
    return n;
  });
}
