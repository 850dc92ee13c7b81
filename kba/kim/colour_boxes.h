// SPDX-License-Identifier: GPL-3.0-or-later
// What the colour quantizers share: a sparse histogram of every distinct 24-bit colour (which
// later caches each colour's palette entry), colour boxes split along perceptual directions,
// the two perceptual distances, the assignment of kept palette entries to boxes, and the
// nearest-entry search over a table of entry distances.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <queue>
#include <vector>

namespace kba_quantize {

constexpr int kCells = 32768;
constexpr int kCellCounters = 512;

struct Color {
  int red, green, blue;
};

struct ColorRecord {
  Color color;
  uint32_t count;
};

// A sparse 24-bit table: one cell of 512 counters per 5-5-5 bit colour that occurs. It counts
// colours first and then caches each colour's palette entry + 1.
class ColorTable {
 public:
  ColorTable() : cells_(kCells) {}

  uint32_t& At(const Color& c) {
    auto& cell = cells_[Cell(c)];
    if (!cell) cell = std::make_unique<Counters>();
    return (*cell)[Low(c)];
  }
  bool HasCell(const Color& c) const { return cells_[Cell(c)] != nullptr; }
  // The stored value, 0 when the colour's cell does not exist.
  uint32_t Find(const Color& c) const {
    const auto& cell = cells_[Cell(c)];
    return cell ? (*cell)[Low(c)] : 0;
  }
  // Any non-zero value in the colour's cell, then in the cells beside it (the six that share a
  // face, or all 26 in the order of their offsets, red slowest), else 0.
  uint32_t FindNear(const Color& c, bool all_neighbours = false) const {
    static constexpr int kFaces[7][3] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    if (!all_neighbours) {
      for (const auto& o : kFaces) {
        if (const uint32_t value = FirstIn(c, o[0], o[1], o[2])) return value;
      }
      return 0;
    }
    if (const uint32_t value = FirstIn(c, 0, 0, 0)) return value;
    for (int r = -1; r <= 1; ++r) {
      for (int g = -1; g <= 1; ++g) {
        for (int b = -1; b <= 1; ++b) {
          if (r == 0 && g == 0 && b == 0) continue;
          if (const uint32_t value = FirstIn(c, r, g, b)) return value;
        }
      }
    }
    return 0;
  }
  // The distinct colours in red, then green, then blue order; the table is cleared.
  std::vector<ColorRecord> TakeColors() {
    std::vector<ColorRecord> colors;
    for (int r = 0; r < 256; ++r) {
      for (int g = 0; g < 256; ++g) {
        for (int b = 0; b < 256; b += 8) {
          const auto& cell = cells_[Cell({r, g, b})];
          if (!cell) continue;
          for (int low = 0; low < 8; ++low) {
            uint32_t& count = (*cell)[Low({r, g, b + low})];
            if (count) colors.push_back({{r, g, b + low}, count});
            count = 0;
          }
        }
      }
    }
    return colors;
  }

 private:
  using Counters = std::array<uint32_t, kCellCounters>;
  // The first non-zero counter of the cell at an offset from the colour's, or 0.
  uint32_t FirstIn(const Color& c, int dr, int dg, int db) const {
    const int r = (c.red >> 3) + dr, g = (c.green >> 3) + dg, b = (c.blue >> 3) + db;
    if (r < 0 || g < 0 || b < 0 || r > 31 || g > 31 || b > 31) return 0;
    const auto& cell = cells_[r << 10 | g << 5 | b];
    if (!cell) return 0;
    for (const uint32_t value : *cell) {
      if (value) return value;
    }
    return 0;
  }
  static int Cell(const Color& c) { return (c.red >> 3) << 10 | (c.green >> 3) << 5 | (c.blue >> 3); }
  static int Low(const Color& c) { return (c.red & 7) * 64 + (c.green & 7) * 8 + (c.blue & 7); }
  std::vector<std::unique_ptr<Counters>> cells_;
};

struct Box {
  int entry = -1;
  bool splittable = true;
  std::vector<int> colors;  // indices into the colour list
  uint64_t weight = 0;
  Color mean = {};
  Color range = {};
  bool kept = false;
  Color kept_color = {};
};

inline int Channel(const Color& c, int channel) { return channel == 0 ? c.red : channel == 1 ? c.green : c.blue; }

// Distance for giving kept entries to boxes.
inline int64_t KeptDistance(const Color& a, const Color& b) {
  const int64_t mean_red = (a.red + b.red) / 2;
  const int64_t dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return 4 * dg * dg + (((512 + mean_red) * dr * dr) >> 8) + (((767 - mean_red) * db * db) >> 8);
}

// Distance for nearest entries of colours.
inline int64_t Distance(const Color& a, const Color& b) {
  const int64_t mean_red = (a.red + b.red) / 2;
  const int64_t dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return ((((512 + mean_red) * dr * dr) >> 5) & ~int64_t{7}) + 32 * dg * dg + ((((767 - mean_red) * db * db) >> 5) & ~int64_t{7});
}

// The boxes that may still be split, heaviest first and the earlier box first among equals.
// An entry keeps the weight its box had when it was offered; an entry whose box has changed
// since is passed over, so that no box is sorted again after a split.
class SplitQueue {
 public:
  void Offer(const std::vector<Box>& boxes, size_t index) {
    const Box& box = boxes[index];
    if (Splittable(box)) entries_.push({box.weight, index});
  }

  std::optional<size_t> Take(const std::vector<Box>& boxes) {
    while (!entries_.empty()) {
      const Entry entry = entries_.top();
      entries_.pop();
      const Box& box = boxes[entry.index];
      if (box.weight == entry.weight && Splittable(box)) return entry.index;
    }
    return std::nullopt;
  }

 private:
  struct Entry {
    uint64_t weight;
    size_t index;
    bool operator<(const Entry& other) const {
      return weight != other.weight ? weight < other.weight : index > other.index;
    }
  };

  static bool Splittable(const Box& box) { return box.splittable && box.colors.size() >= 2; }

  std::priority_queue<Entry> entries_;
};

class Quantizer {
 public:
  explicit Quantizer(const std::vector<ColorRecord>& colors) : colors_(colors) {}

  void Statistics(Box& box) const {
    uint64_t weight = 0;
    int64_t sum[3] = {};
    Color low = {255, 255, 255}, high = {0, 0, 0};
    for (const int i : box.colors) {
      const ColorRecord& record = colors_[i];
      weight += record.count;
      sum[0] += int64_t{record.color.red} * record.count;
      sum[1] += int64_t{record.color.green} * record.count;
      sum[2] += int64_t{record.color.blue} * record.count;
      low = {std::min(low.red, record.color.red), std::min(low.green, record.color.green), std::min(low.blue, record.color.blue)};
      high = {std::max(high.red, record.color.red), std::max(high.green, record.color.green),
              std::max(high.blue, record.color.blue)};
    }
    box.weight = weight;
    if (weight == 0) return;
    box.mean = {static_cast<int>(sum[0] / weight), static_cast<int>(sum[1] / weight), static_cast<int>(sum[2] / weight)};
    box.range = {high.red - low.red, high.green - low.green, high.blue - low.blue};
  }

  // Splits boxes until `wanted` exist or none can be split, always the heaviest box that can
  // still be split.
  void Split(std::vector<Box>& boxes, int wanted) const {
    SplitQueue queue;
    for (size_t i = 0; i < boxes.size(); ++i) queue.Offer(boxes, i);
    // Each failed try marks a box unsplittable for good and each success adds a box, so the
    // loop ends; merges can undo successes, which the attempt bound covers.
    size_t attempts = 4 * colors_.size() + static_cast<size_t>(wanted);
    while (static_cast<int>(boxes.size()) < wanted && attempts-- > 0) {
      const std::optional<size_t> index = queue.Take(boxes);
      if (!index) break;
      Box second;
      if (!SplitAlongDirection(boxes[*index], second)) {
        boxes[*index].splittable = false;
        continue;
      }
      queue.Offer(boxes, *index);
      queue.Offer(boxes, AddOrMerge(boxes, std::move(second)));
    }
    SplitByMedianShare(boxes, wanted);
  }

  std::vector<Color> Palette(std::vector<Box>& boxes) const {
    std::vector<Color> palette;
    for (const Box& box : boxes) palette.push_back(box.kept ? box.kept_color : box.mean);
    return palette;
  }

 private:
  static int WidestChannel(const Box& box, const std::array<bool, 3>& tried) {
    const int r = tried[0] ? 0 : box.range.red, g = tried[1] ? 0 : box.range.green, b = tried[2] ? 0 : box.range.blue;
    if (r > g && r > b) return 0;
    return b > g ? 2 : 1;
  }

  // The most frequent colour above (or at and below) the box's mean on the channel, or -1.
  int Representative(const Box& box, int channel, bool above) const {
    int best = -1;
    for (const int i : box.colors) {
      const int value = Channel(colors_[i].color, channel);
      if ((value > Channel(box.mean, channel)) != above) continue;
      if (best < 0 || colors_[i].count > colors_[best].count) best = i;
    }
    return best;
  }

  bool SplitAlongDirection(Box& box, Box& second) const {
    std::array<bool, 3> tried = {};
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int channel = WidestChannel(box, tried);
      tried[channel] = true;
      const int o = Representative(box, channel, true);
      const int p = Representative(box, channel, false);
      if (o < 0 || p < 0 || o == p) continue;
      if (Divide(box, colors_[o].color, colors_[p].color, second)) return true;
    }
    return false;
  }

  bool Divide(Box& box, const Color& o, const Color& p, Box& second) const {
    const int64_t dr = static_cast<int64_t>((o.red - p.red) / 0.2989);
    const int64_t dg = static_cast<int64_t>((o.green - p.green) / 0.5866);
    const int64_t db = static_cast<int64_t>((o.blue - p.blue) / 0.1144);
    const Color mid = {(o.red + p.red) / 2, (o.green + p.green) / 2, (o.blue + p.blue) / 2};
    const auto limit = static_cast<uint64_t>(0.66 * static_cast<double>(box.weight));
    Box first;
    uint64_t first_weight = 0;
    for (const int i : box.colors) {
      const Color& c = colors_[i].color;
      const int64_t side = (c.red - mid.red) * dr + (c.green - mid.green) * dg + (c.blue - mid.blue) * db;
      if (side > 0 && first_weight + colors_[i].count < limit) {
        first.colors.push_back(i);
        first_weight += colors_[i].count;
      } else {
        second.colors.push_back(i);
      }
    }
    if (first.colors.empty() || second.colors.empty()) {
      second.colors.clear();
      return false;
    }
    Statistics(first);
    Statistics(second);
    box = std::move(first);
    return true;
  }

  // The index of the box that took the added colours: one of the same mean, or a new box.
  size_t AddOrMerge(std::vector<Box>& boxes, Box added) const {
    for (size_t i = 0; i < boxes.size(); ++i) {
      Box& other = boxes[i];
      if (other.entry >= 0 || other.mean.red != added.mean.red || other.mean.green != added.mean.green ||
          other.mean.blue != added.mean.blue || other.colors == added.colors) {
        continue;
      }
      other.colors.insert(other.colors.end(), added.colors.begin(), added.colors.end());
      Statistics(other);
      return i;
    }
    boxes.push_back(std::move(added));
    return boxes.size() - 1;
  }

  // The second rule: colours above the plain mean of the channel whose lower share of weight
  // lies nearest to one half leave for a new box.
  void SplitByMedianShare(std::vector<Box>& boxes, int wanted) const {
    bool progress = true;
    while (progress && static_cast<int>(boxes.size()) < wanted) {
      progress = false;
      for (size_t b = 0; b < boxes.size() && static_cast<int>(boxes.size()) < wanted; ++b) {
        if (boxes[b].colors.size() < 2) continue;
        Box added;
        if (!SplitAtPlainMean(boxes[b], added)) continue;
        boxes.push_back(std::move(added));
        progress = true;
      }
    }
  }

  bool SplitAtPlainMean(Box& box, Box& added) const {
    static constexpr int kOrder[3] = {1, 0, 2};  // green before red before blue on ties
    int best_channel = 1;
    int best_mean = 0;
    double best_nearness = 2;
    for (const int channel : kOrder) {
      int64_t sum = 0;
      for (const int i : box.colors) sum += Channel(colors_[i].color, channel);
      const int mean = static_cast<int>(sum / static_cast<int64_t>(box.colors.size()));
      uint64_t lower = 0;
      for (const int i : box.colors) {
        if (Channel(colors_[i].color, channel) <= mean) lower += colors_[i].count;
      }
      const double nearness = std::abs(static_cast<double>(lower) / static_cast<double>(box.weight) - 0.5);
      if (nearness < best_nearness) best_nearness = nearness, best_channel = channel, best_mean = mean;
    }
    std::vector<int> staying;
    for (const int i : box.colors) {
      (Channel(colors_[i].color, best_channel) > best_mean ? added.colors : staying).push_back(i);
    }
    if (staying.empty() || added.colors.empty()) return false;
    box.colors = std::move(staying);
    Statistics(box);
    Statistics(added);
    return true;
  }

  const std::vector<ColorRecord>& colors_;
};

// For every entry the list of all entries by distance from it; nearest entries are found by
// walking these lists from a good first guess. The walk stops at an entry more than twice as far
// from the guess as the colour is (four times in squared distance): by the triangle inequality
// it, and every entry after it, lies farther from the colour than the guess does.
class NearestSearch {
 public:
  explicit NearestSearch(const std::vector<Color>& palette) : palette_(palette), sorted_(palette.size()) {
    for (size_t i = 0; i < palette.size(); ++i) {
      for (size_t j = 0; j < palette.size(); ++j) {
        sorted_[i].push_back({Distance(palette[i], palette[j]), static_cast<int>(j)});
      }
      std::stable_sort(sorted_[i].begin(), sorted_[i].end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
  }

  int Walk(const Color& c, int start) const {
    int64_t best = Distance(c, palette_[start]);
    for (bool moved = true; moved;) {
      moved = false;
      for (const auto& [from_start, candidate] : sorted_[start]) {
        if (from_start > 4 * best) break;
        const int64_t d = Distance(c, palette_[candidate]);
        if (d < best || (d == best && candidate < start)) {
          best = d, start = candidate, moved = true;
          break;
        }
      }
    }
    return start;
  }

 private:
  const std::vector<Color>& palette_;
  std::vector<std::vector<std::pair<int64_t, int>>> sorted_;
};

// Gives the kept palette entries (but the transparent slot) to the unassigned
// box with the nearest mean; entries that find none become boxes of their own.
inline void AssignKeptEntries(std::vector<Box>& boxes, const std::vector<Color>& kept_colours, int slot) {
  for (int j = 0; j < static_cast<int>(kept_colours.size()); ++j) {
    if (j == slot) continue;
    const Color& kept = kept_colours[static_cast<size_t>(j)];
    Box* nearest = nullptr;
    for (Box& box : boxes) {
      if (box.entry >= 0 || box.weight == 0) continue;
      if (!nearest || KeptDistance(box.mean, kept) < KeptDistance(nearest->mean, kept)) nearest = &box;
    }
    if (!nearest) nearest = &boxes.emplace_back();
    nearest->entry = j;
    nearest->kept = true;
    nearest->kept_color = kept;
  }
  std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
    const int ea = a.entry < 0 ? 512 : a.entry, eb = b.entry < 0 ? 512 : b.entry;
    if (ea != eb) return ea < eb;
    return a.weight > b.weight;
  });
}

// Gives every colour of every box its nearest entry, cached in the table.
inline void CacheNearestEntries(const std::vector<Box>& boxes, const std::vector<ColorRecord>& colors,
                         const NearestSearch& search, ColorTable& cache) {
  for (size_t p = 0; p < boxes.size(); ++p) {
    for (const int i : boxes[p].colors) {
      cache.At(colors[i].color) = static_cast<uint32_t>(search.Walk(colors[i].color, static_cast<int>(p)) + 1);
    }
  }
}

}  // namespace kba_quantize
