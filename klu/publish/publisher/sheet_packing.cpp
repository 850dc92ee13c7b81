// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/sheet_packing.h"

#include <algorithm>
#include <memory_resource>
#include <utility>

#include "platform/win/clock.h"

namespace {

// A size still to place: its extent and the copies left.
struct SizeEntry {
  LONG width;
  LONG height;
  int32_t remaining;

  LONG Short() const { return std::min(width, height); }
  LONG Long() const { return std::max(width, height); }
};

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }
bool IsEmptyRect(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
bool IsRemoved(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }
int64_t Area(const RECT& r) { return static_cast<int64_t>(Width(r)) * Height(r); }

// Orders `items` so that no later item comes `before` an earlier one, exchanging each position
// with every later item that does: the order the layouts depend on, ties included.
template <typename Vector, typename Before>
void ExchangeSort(Vector& items, Before before) {
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      if (before(items[j], items[i])) std::swap(items[i], items[j]);
    }
  }
}

bool TopThenLeft(const RECT& a, const RECT& b) { return a.top < b.top || (a.top == b.top && a.left < b.left); }
bool LargerArea(const RECT& a, const RECT& b) { return Area(a) > Area(b); }

// The cell of a copy is the photo and the spacing on every side.
struct Fit {
  bool upright;  // short side across
  bool lying;    // long side across
  int Orientations() const { return int{upright} + int{lying}; }
};

Fit FitOf(const SizeEntry& size, const RECT& r, LONG spacing) {
  const LONG s = size.Short() + 2 * spacing, l = size.Long() + 2 * spacing;
  return {Width(r) >= s && Height(r) >= l, Width(r) >= l && Height(r) >= s};
}

// The sizes with their counts merged where equal and ordered by area, largest first; entries
// without copies (a negative count asks for none) stay where they are.
std::vector<SizeEntry> PrepareSizes(int count, const SIZE* sizes, const int32_t* counts) {
  std::vector<SizeEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({sizes[i].cx, sizes[i].cy, std::max(counts[i], 0)});
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      SizeEntry& a = entries[i];
      SizeEntry& b = entries[j];
      if (a.remaining == 0 || b.remaining == 0) continue;
      if (a.width == b.width && a.height == b.height) {
        a.remaining += b.remaining;
        b.remaining = 0;
      } else if (static_cast<double>(b.height) * b.width > static_cast<double>(a.height) * a.width) {
        std::swap(a, b);
      }
    }
  }
  return entries;
}

// Whether every size, whatever its count, fits the empty sheet; a photo without area or a
// negative spacing never fits.
bool EverySizeFits(const std::vector<SizeEntry>& entries, const RECT& sheet, LONG spacing) {
  return spacing >= 0 && std::all_of(entries.begin(), entries.end(), [&](const SizeEntry& e) {
           return e.Short() > 0 && FitOf(e, sheet, spacing).Orientations() > 0;
         });
}

// Appends `r` to `free` unless it is empty.
template <typename Vector>
void AddFree(Vector& free, const RECT& r) {
  if (!IsEmptyRect(r)) free.push_back(r);
}

// The photo in the cell at (left, top) of `cell_width` across, in the cell's orientation.
RECT PhotoInCell(const SizeEntry& size, LONG left, LONG top, LONG cell_width, LONG cell_height, LONG spacing) {
  const bool lying = cell_width > cell_height;
  const LONG across = lying ? size.Long() : size.Short();
  const LONG down = lying ? size.Short() : size.Long();
  return {left + spacing, top + spacing, left + spacing + across, top + spacing + down};
}

// Greedy stage: a grid of `size` into free rectangle `r`, the orientation that uses more of the
// width (lying on a tie); the rest of the rectangle goes back to `free`. Returns the copies placed.
int PlaceGrid(SizeEntry& size, const RECT& r, LONG spacing, int32_t sheet, std::vector<RECT>& free,
              std::vector<PhotoPlacement>& placements) {
  const LONG l = size.Long() + 2 * spacing, s = size.Short() + 2 * spacing;
  const LONG w = Width(r), h = Height(r);
  const bool lying_fits = w >= l && h >= s, upright_fits = w >= s && h >= l;
  if (!lying_fits && !upright_fits) return 0;
  const double lying_use = lying_fits ? static_cast<double>(w / l) * l / w : -1;
  const double upright_use = upright_fits ? static_cast<double>(w / s) * s / w : -1;
  const bool lying = lying_use >= upright_use;
  const LONG cell_w = lying ? l : s, cell_h = lying ? s : l;
  const LONG columns = w / cell_w, rows = h / cell_h;
  const int placed = static_cast<int>(std::min<int64_t>(int64_t{columns} * rows, size.remaining));
  for (int i = 0; i < placed; ++i) {
    const LONG left = r.left + (i % columns) * cell_w, top = r.top + (i / columns) * cell_h;
    placements.push_back({PhotoInCell(size, left, top, cell_w, cell_h, spacing), sheet});
  }
  size.remaining -= placed;
  const LONG full = placed / columns, rest = placed % columns, used = (placed + columns - 1) / columns;
  if (full > 0) AddFree(free, {r.left + columns * cell_w, r.top, r.right, r.top + full * cell_h});
  if (rest > 0) AddFree(free, {r.left + rest * cell_w, r.top + full * cell_h, r.right, r.top + used * cell_h});
  AddFree(free, {r.left, r.top + used * cell_h, r.right, r.bottom});
  return placed;
}

// Places the copies of one size on the free rectangles of one sheet, first rectangle in
// reading order first, until no copies remain or no rectangle takes any.
void FillSheet(SizeEntry& size, LONG spacing, int32_t sheet, std::vector<RECT>& free,
               std::vector<PhotoPlacement>& placements) {
  bool placed = true;
  while (size.remaining > 0 && placed) {
    ExchangeSort(free, TopThenLeft);
    placed = false;
    for (size_t i = 0; i < free.size() && !placed; ++i) {
      if (IsRemoved(free[i])) continue;
      const RECT target = free[i];  // PlaceGrid appends to `free`
      placed = PlaceGrid(size, target, spacing, sheet, free, placements) > 0;
      if (placed) free[i] = RECT{};
    }
  }
}

PhotoLayout GreedyLayout(std::vector<SizeEntry> entries, LONG spacing, const RECT& sheet) {
  PhotoLayout layout;
  auto copies_left = [&] {
    return std::any_of(entries.begin(), entries.end(), [](const SizeEntry& e) { return e.remaining > 0; });
  };
  while (copies_left()) {
    std::vector<RECT> free{sheet};
    for (SizeEntry& e : entries) {
      if (e.remaining > 0) FillSheet(e, spacing, layout.sheets, free, layout.placements);
    }
    ++layout.sheets;
  }
  return layout;
}

// The last-sheet height of a vector of placements of any allocator.
template <typename Placements>
LONG LastSheetHeightOf(const Placements& placements) {
  if (placements.empty()) return 0;
  const int32_t sheet = placements.back().sheet;
  LONG height = placements.back().rect.bottom;
  for (auto it = placements.rbegin(); it != placements.rend() && it->sheet == sheet; ++it) {
    height = std::max(height, it->rect.bottom);
  }
  return height;
}

// The search's state of one partial layout; its lists come from the search's arena.
struct SearchNode {
  explicit SearchNode(std::pmr::memory_resource* memory) : entries(memory), free(memory), placements(memory) {}
  SearchNode(const SearchNode& other, std::pmr::memory_resource* memory)
      : entries(other.entries, memory),
        free(other.free, memory),
        sheets(other.sheets),
        placements(other.placements, memory) {}

  std::pmr::vector<SizeEntry> entries;
  std::pmr::vector<RECT> free;
  int32_t sheets = 0;
  std::pmr::vector<PhotoPlacement> placements;
};

class LayoutSearch {
 public:
  LayoutSearch(LONG spacing, const RECT& sheet, const PackingClock& clock, PhotoLayout greedy)
      : spacing_(spacing), sheet_(sheet), clock_(clock), start_(clock()), best_(std::move(greedy)) {}

  PhotoLayout Run(const std::vector<SizeEntry>& entries) {
    SearchNode root(&pool_);
    for (const SizeEntry& e : entries) {
      if (e.remaining > 0) root.entries.push_back(e);
    }
    Expand(root);
    return std::move(best_);
  }

 private:
  bool BestPresent() const { return best_.sheets != 0 && best_height_ != 0 && !best_.placements.empty(); }

  void Expand(SearchNode& node) {
    const LONG height = LastSheetHeightOf(node.placements);
    if (node.entries.empty()) {
      if (!BestPresent() || node.sheets < best_.sheets || (node.sheets == best_.sheets && height < best_height_)) {
        best_.sheets = node.sheets;
        best_.placements.assign(node.placements.begin(), node.placements.end());
        best_height_ = height;
      }
      return;
    }
    if (BestPresent()) {
      if (node.sheets > best_.sheets || (node.sheets == best_.sheets && height > best_height_)) return;
      if (static_cast<DWORD>(clock_() - start_) > kPackingSearchLimitMs) return;
    }
    if (node.free.empty()) StartSheet(node);
    ExchangeSort(node.free, LargerArea);
    auto [entry, rect, fit] = FirstFit(node);
    if (fit.Orientations() == 0) {
      StartSheet(node);
      entry = 0;
      rect = 0;
      fit = FitOf(node.entries[0], node.free[0], spacing_);
    }
    for (const bool lying : {false, true}) {
      if (lying ? !fit.lying : !fit.upright) continue;
      SearchNode child(node, &pool_);
      PlaceRow(child, entry, rect, lying);
      Expand(child);
    }
  }

  void StartSheet(SearchNode& node) const {
    ++node.sheets;
    node.free.assign(1, sheet_);
  }

  struct Pair {
    size_t entry;
    size_t rect;
    Fit fit;
  };
  Pair FirstFit(const SearchNode& node) const {
    for (size_t e = 0; e < node.entries.size(); ++e) {
      for (size_t r = 0; r < node.free.size(); ++r) {
        const Fit fit = FitOf(node.entries[e], node.free[r], spacing_);
        if (fit.Orientations() > 0) return {e, r, fit};
      }
    }
    return {0, 0, {false, false}};
  }

  // One row of entry `e` from the left-top corner of free rectangle `f`, upright unless lying
  // is asked for or no upright cell fits.
  void PlaceRow(SearchNode& node, size_t e, size_t f, bool lying) const {
    SizeEntry& size = node.entries[e];
    const RECT r = node.free[f];
    const LONG l = size.Long() + 2 * spacing_, s = size.Short() + 2 * spacing_;
    LONG cell_w = s, cell_h = l, across = 0;
    if (!lying) across = Height(r) < l ? 0 : Width(r) / s;
    if (lying || across == 0) {
      cell_w = l;
      cell_h = s;
      across = Height(r) < s ? 0 : Width(r) / l;
    }
    if (across == 0) return;
    const int32_t placed = std::min<int32_t>(across, size.remaining);
    for (int32_t i = 0; i < placed; ++i) {
      const LONG left = r.left + i * cell_w;
      node.placements.push_back({PhotoInCell(size, left, r.top, cell_w, cell_h, spacing_), node.sheets - 1});
    }
    node.free.erase(node.free.begin() + static_cast<ptrdiff_t>(f));
    AddFree(node.free, {r.left + placed * cell_w, r.top, r.right, r.top + cell_h});
    AddFree(node.free, {r.left, r.top + cell_h, r.right, r.bottom});
    size.remaining -= placed;
    if (size.remaining == 0) node.entries.erase(node.entries.begin() + static_cast<ptrdiff_t>(e));
  }

  // The search's nodes: many small blocks, all released at once when the search ends.
  static constexpr size_t kArenaInitialBytes = 25u << 20;
  std::pmr::monotonic_buffer_resource arena_{kArenaInitialBytes};
  std::pmr::unsynchronized_pool_resource pool_{&arena_};

  const LONG spacing_;
  const RECT sheet_;
  const PackingClock& clock_;
  const DWORD start_;
  PhotoLayout best_;
  LONG best_height_ = LastSheetHeightOf(best_.placements);

};

}  // namespace

LONG LastSheetHeight(const std::vector<PhotoPlacement>& placements) {
  return LastSheetHeightOf(placements);
}

PhotoLayout GreedyPhotoLayout(int count, const SIZE* sizes, const int32_t* counts, int32_t spacing,
                              const RECT& sheet) {
  std::vector<SizeEntry> entries = PrepareSizes(count, sizes, counts);
  if (!EverySizeFits(entries, sheet, spacing)) return {};
  return GreedyLayout(std::move(entries), spacing, sheet);
}

int PackPhotoSizes(int count, const SIZE* sizes, const int32_t* counts, int32_t spacing, const RECT& sheet,
                   RECT* rects, int32_t* sheet_indices, int32_t* sheet_count, const PackingClock& clock) {
  *sheet_count = 0;
  const std::vector<SizeEntry> entries = PrepareSizes(count, sizes, counts);
  if (!EverySizeFits(entries, sheet, spacing)) return 0;
  PhotoLayout best = LayoutSearch(spacing, sheet, clock, GreedyLayout(entries, spacing, sheet)).Run(entries);
  if (best.placements.empty()) return 0;
  for (size_t i = 0; i < best.placements.size(); ++i) {
    rects[i] = best.placements[i].rect;
    sheet_indices[i] = best.placements[i].sheet;
  }
  *sheet_count = best.sheets;
  return best.sheets;
}

int PackPhotoSizes(int count, const SIZE* sizes, const int32_t* counts, int32_t spacing, const RECT& sheet,
                   RECT* rects, int32_t* sheet_indices, int32_t* sheet_count) {
  return PackPhotoSizes(count, sizes, counts, spacing, sheet, rects, sheet_indices, sheet_count,
                        [] { return GetTickCount(); });
}
