// SPDX-License-Identifier: GPL-3.0-or-later
// Packing photo sizes onto sheets: the layout's properties on random instances (every copy
// placed with its size, inside the printable rectangle with its spacing, no two cells
// overlapping, never worse than the greedy fill), the sheet count of tiny instances against an
// exhaustive packing on a unit grid, the fixed cases and the search's time limit on the
// headless host's virtual clock.
#include "klu/publish/publisher/sheet_packing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "platform/ui/host_null.h"

namespace {

namespace null_host = kp::ui::null_host;

struct Instance {
  std::vector<SIZE> sizes;
  std::vector<int32_t> counts;
  int32_t spacing;
  RECT sheet;
};

struct Packed {
  int result;
  int32_t sheets;
  std::vector<PhotoPlacement> placements;
};

// A clock that moves one millisecond each time it is read: the search ends after a fixed amount
// of work, however fast the machine is.
PackingClock CountingClock() {
  auto now = std::make_shared<DWORD>(0);
  return [now] { return ++*now; };
}

Packed Pack(const Instance& in, const PackingClock& clock = CountingClock()) {
  const int total = std::accumulate(in.counts.begin(), in.counts.end(), 0,
                                    [](int sum, int32_t count) { return sum + std::max(count, 0); });
  std::vector<RECT> rects(static_cast<size_t>(total), RECT{-1, -1, -1, -1});
  std::vector<int32_t> sheets(static_cast<size_t>(total), -1);
  Packed packed{};
  packed.sheets = -1;
  packed.result = PackPhotoSizes(static_cast<int>(in.sizes.size()), in.sizes.data(), in.counts.data(), in.spacing,
                                 in.sheet, rects.data(), sheets.data(), &packed.sheets, clock);
  if (packed.result > 0) {
    for (int i = 0; i < total; ++i) packed.placements.push_back({rects[i], sheets[i]});
  }
  return packed;
}

std::pair<LONG, LONG> Extents(LONG w, LONG h) { return {std::min(w, h), std::max(w, h)}; }

std::array<LONG, 4> Corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

RECT Cell(const RECT& photo, int32_t spacing) {
  return {photo.left - spacing, photo.top - spacing, photo.right + spacing, photo.bottom + spacing};
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every property a sound layout has; the messages name the first copy that breaks one.
void ExpectSoundLayout(const Instance& in, const Packed& packed) {
  ASSERT_GT(packed.result, 0);
  EXPECT_EQ(packed.result, packed.sheets);
  std::map<std::pair<LONG, LONG>, int> wanted;
  for (size_t i = 0; i < in.sizes.size(); ++i) wanted[Extents(in.sizes[i].cx, in.sizes[i].cy)] += std::max(in.counts[i], 0);
  std::map<std::pair<LONG, LONG>, int> placed;
  for (size_t i = 0; i < packed.placements.size(); ++i) {
    const PhotoPlacement& p = packed.placements[i];
    ++placed[Extents(p.rect.right - p.rect.left, p.rect.bottom - p.rect.top)];
    ASSERT_GE(p.sheet, 0) << "copy " << i;
    ASSERT_LT(p.sheet, packed.sheets) << "copy " << i;
    const RECT cell = Cell(p.rect, in.spacing);
    ASSERT_TRUE(cell.left >= in.sheet.left && cell.top >= in.sheet.top && cell.right <= in.sheet.right &&
                cell.bottom <= in.sheet.bottom)
        << "copy " << i << " leaves the printable rectangle";
    for (size_t j = 0; j < i; ++j) {
      const PhotoPlacement& q = packed.placements[j];
      ASSERT_FALSE(q.sheet == p.sheet && Overlap(cell, Cell(q.rect, in.spacing)))
          << "copies " << j << " and " << i << " overlap with their spacing";
    }
  }
  for (auto it = wanted.begin(); it != wanted.end();) it = it->second == 0 ? wanted.erase(it) : std::next(it);
  EXPECT_EQ(wanted, placed);
}

Instance RandomInstance(std::mt19937& random) {
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Instance in;
  in.spacing = between(0, 3) * 500;
  in.sheet = {between(0, 5) * 1000, between(0, 5) * 1000, 0, 0};
  in.sheet.right = in.sheet.left + between(100, 300) * 1000;
  in.sheet.bottom = in.sheet.top + between(100, 400) * 1000;
  const int kinds = between(1, 6);
  for (int k = 0; k < kinds; ++k) {
    const LONG w = between(10, 90) * 1000 + between(0, 999), h = between(10, 90) * 1000 + between(0, 999);
    in.sizes.push_back({w, h});
    in.counts.push_back(between(0, 12));
  }
  if (in.counts[0] == 0) in.counts[0] = 1;
  return in;
}

TEST(SheetPackingTest, RandomLayoutsAreSoundAndNoWorseThanTheGreedyFill) {
  std::mt19937 random(20261231);
  int packed_instances = 0;
  for (int round = 0; round < 300; ++round) {
    const Instance in = RandomInstance(random);
    const Packed packed = Pack(in);
    const PhotoLayout greedy =
        GreedyPhotoLayout(static_cast<int>(in.sizes.size()), in.sizes.data(), in.counts.data(), in.spacing, in.sheet);
    SCOPED_TRACE(testing::Message() << "round " << round);
    if (greedy.placements.empty()) {
      EXPECT_EQ(0, packed.result);  // some size fits the sheet in neither orientation
      EXPECT_EQ(0, packed.sheets);
      continue;
    }
    ++packed_instances;
    ExpectSoundLayout(in, packed);
    ExpectSoundLayout(in, Packed{greedy.sheets, greedy.sheets, greedy.placements});
    ASSERT_LE(packed.sheets, greedy.sheets);
    if (packed.sheets == greedy.sheets) {
      EXPECT_LE(LastSheetHeight(packed.placements), LastSheetHeight(greedy.placements));
    }
  }
  EXPECT_GT(packed_instances, 100);  // the sizes mostly fit: the properties were checked
}

// The fewest sheets of `items` (width, height in units) on a `board_w` × `board_h` sheet, by
// trying every packing on the unit grid: integer sizes can always be pushed onto it.
class ExhaustivePacking {
 public:
  ExhaustivePacking(int board_w, int board_h, std::vector<std::pair<int, int>> items)
      : w_(board_w), h_(board_h), items_(std::move(items)) {}

  int FewestSheets() {
    const unsigned all = (1u << items_.size()) - 1;
    std::vector<bool> fits_one(all + 1);
    for (unsigned set = 0; set <= all; ++set) fits_one[set] = FitsOneSheet(set);
    std::vector<int> fewest(all + 1, 1 << 20);
    fewest[0] = 0;
    for (unsigned set = 1; set <= all; ++set) {
      for (unsigned part = set; part; part = (part - 1) & set) {
        if (fits_one[part]) fewest[set] = std::min(fewest[set], fewest[set & ~part] + 1);
      }
    }
    return fewest[all];
  }

 private:
  // Sets of the same sizes share the answer; a set larger than the sheet never fits.
  bool FitsOneSheet(unsigned set) {
    std::vector<std::pair<int, int>> key;
    int area = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!(set & (1u << i))) continue;
      key.push_back(items_[i]);
      area += items_[i].first * items_[i].second;
    }
    if (area > w_ * h_) return false;
    std::sort(key.begin(), key.end());
    const auto known = fits_.find(key);
    if (known != fits_.end()) return known->second;
    board_.assign(static_cast<size_t>(w_ * h_), false);
    return fits_[key] = Fill(set, 0);
  }

  // Covers the first free cell from `from` on with one of the items left, or leaves it empty.
  bool Fill(unsigned left, int from) {
    if (left == 0) return true;
    while (from < w_ * h_ && board_[from]) ++from;
    if (from == w_ * h_) return false;
    const int x = from % w_, y = from / w_;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!(left & (1u << i))) continue;
      for (const auto [iw, ih] : {items_[i], std::pair{items_[i].second, items_[i].first}}) {
        if (!Free(x, y, iw, ih)) continue;
        Mark(x, y, iw, ih, true);
        const bool done = Fill(left & ~(1u << i), from + 1);
        Mark(x, y, iw, ih, false);
        if (done) return true;
      }
    }
    board_[from] = true;
    const bool done = Fill(left, from + 1);
    board_[from] = false;
    return done;
  }

  bool Free(int x, int y, int iw, int ih) const {
    if (x + iw > w_ || y + ih > h_) return false;
    for (int dy = 0; dy < ih; ++dy)
      for (int dx = 0; dx < iw; ++dx)
        if (board_[(y + dy) * w_ + x + dx]) return false;
    return true;
  }
  void Mark(int x, int y, int iw, int ih, bool value) {
    for (int dy = 0; dy < ih; ++dy)
      for (int dx = 0; dx < iw; ++dx) board_[(y + dy) * w_ + x + dx] = value;
  }

  int w_, h_;
  std::vector<std::pair<int, int>> items_;
  std::vector<bool> board_;
  std::map<std::vector<std::pair<int, int>>, bool> fits_;
};

// The search only chooses the orientation of each row, so it can miss packings that mix
// orientations inside a row's strip (three 2 x 3 photos fit a 5 x 4 sheet, the rows take two):
// on tiny instances it is checked against the true optimum from below, and it reaches it on
// most of them.
TEST(SheetPackingTest, TinyInstancesNeverUseFewerSheetsThanTheExhaustiveOptimum) {
  std::mt19937 random(88);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  constexpr LONG kUnit = 1000;
  int optimal = 0;
  for (int round = 0; round < 300; ++round) {
    const int board_w = between(2, 5), board_h = between(2, 6);
    Instance in{{}, {}, 0, {0, 0, board_w * kUnit, board_h * kUnit}};
    std::vector<std::pair<int, int>> items;
    const int kinds = between(1, 3);
    for (int k = 0; k < kinds && items.size() < 7; ++k) {
      const int iw = between(1, std::min(board_w, board_h)), ih = between(1, std::max(board_w, board_h));
      const int copies = between(1, 7 - static_cast<int>(items.size()));
      in.sizes.push_back({iw * kUnit, ih * kUnit});
      in.counts.push_back(copies);
      items.insert(items.end(), static_cast<size_t>(copies), {iw, ih});
    }
    SCOPED_TRACE(testing::Message() << "round " << round << ", sheet " << board_w << " x " << board_h << [&] { std::string t; for (size_t k = 0; k < in.sizes.size(); ++k) t += " " + std::to_string(in.sizes[k].cx / kUnit) + "x" + std::to_string(in.sizes[k].cy / kUnit) + "*" + std::to_string(in.counts[k]); return t; }());
    const Packed packed = Pack(in);
    ExpectSoundLayout(in, packed);
    const int fewest = ExhaustivePacking(board_w, board_h, items).FewestSheets();
    EXPECT_GE(packed.sheets, fewest);
    optimal += packed.sheets == fewest;
  }
  EXPECT_GE(optimal, 290);
}

struct FixedCase {
  const char* name;
  Instance in;
  int sheets;
};

TEST(SheetPackingTest, FixedCases) {
  const RECT a4 = {5000, 5000, 205000, 292000};
  const FixedCase cases[] = {
      {"one photo the size of the sheet per sheet", {{{100, 150}}, {3}, 0, {0, 0, 100, 150}}, 3},
      {"a photo that only fits turned", {{{150, 100}}, {1}, 0, {0, 0, 100, 150}}, 1},
      {"a size too large either way", {{{90, 160}}, {1}, 0, {0, 0, 100, 150}}, 0},
      {"a size too large with its spacing", {{{100, 150}}, {1}, 1, {0, 0, 100, 150}}, 0},
      {"a too large size without copies still refuses", {{{10, 10}, {200, 200}}, {4, 0}, 0, {0, 0, 100, 150}}, 0},
      {"no copies wanted", {{{10, 10}, {20, 20}}, {0, 0}, 0, {0, 0, 100, 150}}, 0},
      {"a negative count asks for none", {{{10, 10}, {10, 10}}, {-3, 2}, 0, {0, 0, 100, 150}}, 1},
      {"a photo without area", {{{0, 10}}, {1}, 0, {0, 0, 100, 150}}, 0},
      {"negative spacing", {{{10, 10}}, {1}, -1, {0, 0, 100, 150}}, 0},
      {"four 10 x 15 to a 20 x 30 sheet", {{{100000, 150000}}, {9}, 0, {0, 0, 200000, 300000}}, 3},
      {"three 10 x 15 and eight 9 x 13 on A4", {{{100000, 150000}, {90000, 130000}}, {3, 8}, 2000, a4}, 4},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Packed packed = Pack(c.in);
    EXPECT_EQ(c.sheets, packed.result);
    if (c.sheets == 0) {
      EXPECT_EQ(0, packed.sheets);
      continue;
    }
    ExpectSoundLayout(c.in, packed);
  }
}

TEST(SheetPackingTest, ATurnedPhotoIsPlacedUpright) {
  const Packed packed = Pack({{{150, 100}}, {1}, 0, {0, 0, 100, 150}});
  ASSERT_EQ(1u, packed.placements.size());
  EXPECT_EQ((std::array<LONG, 4>{0, 0, 100, 150}), Corners(packed.placements[0].rect));
}

TEST(SheetPackingTest, EqualSizesAreMergedIntoOneEntry) {
  const RECT sheet = {0, 0, 100000, 150000};
  const Packed split = Pack({{{30000, 40000}, {50000, 50000}, {30000, 40000}}, {2, 1, 3}, 1000, sheet});
  const Packed merged = Pack({{{30000, 40000}, {50000, 50000}}, {5, 1}, 1000, sheet});
  ASSERT_GT(merged.result, 0);
  EXPECT_EQ(merged.sheets, split.sheets);
  ASSERT_EQ(merged.placements.size(), split.placements.size());
  for (size_t i = 0; i < merged.placements.size(); ++i) {
    EXPECT_EQ(Corners(merged.placements[i].rect), Corners(split.placements[i].rect)) << "copy " << i;
  }
}

TEST(SheetPackingTest, OnOneSheetTheSearchLowersTheLastSheetHeight) {
  // The greedy grid stands two 90 x 20 photos side by side (90 high); lying one above the
  // other they take 40.
  const Instance in{{{90, 20}}, {2}, 0, {0, 0, 100, 140}};
  const PhotoLayout greedy = GreedyPhotoLayout(1, in.sizes.data(), in.counts.data(), 0, in.sheet);
  ASSERT_EQ(1, greedy.sheets);
  EXPECT_EQ(90, LastSheetHeight(greedy.placements));
  const Packed packed = Pack(in);
  ExpectSoundLayout(in, packed);
  EXPECT_EQ(1, packed.sheets);
  EXPECT_EQ(40, LastSheetHeight(packed.placements));
}

TEST(SheetPackingTest, TheSearchStopsThreeSecondsAfterItStartedOnTheVirtualClock) {
  null_host::Scope host;
  Instance in{{}, {}, 1000, {5000, 5000, 205000, 292000}};
  for (int k = 0; k < 10; ++k) {
    in.sizes.push_back({13000 + 2100 * k, 18000 + 1700 * k});
    in.counts.push_back(50);
  }
  const uint64_t start = null_host::Now();
  int reads = 0;
  const Packed packed = Pack(in, [&] {
    ++reads;
    null_host::AdvanceClock(1);
    return static_cast<DWORD>(null_host::Now());
  });
  const uint64_t spent = null_host::Now() - start;
  ExpectSoundLayout(in, packed);
  // Past the limit every node is dropped at once: what is left is unwinding the open branches.
  EXPECT_GT(spent, kPackingSearchLimitMs);
  EXPECT_LT(spent, kPackingSearchLimitMs + 2 * 500 + 2);
  EXPECT_EQ(static_cast<uint64_t>(reads), spent);
}

}  // namespace
