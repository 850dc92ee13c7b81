// SPDX-License-Identifier: GPL-3.0-or-later
// KIMFineColorConvert: a careful quantizer that counts every distinct colour, splits colour
// boxes along perceptual directions, can keep entries of the destination's palette, reserves
// a transparent slot and maps pixels by a perceptual distance, optionally dithered.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <queue>
#include <vector>

#include "kba/imageops/transparency.h"
#include "kba/kim/depth_conversion.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/metadata/dib_layout.h"

namespace {

constexpr int kCells = 32768;
constexpr int kCellCounters = 512;
constexpr int kProgressTotal = 20;
constexpr int kMargin = 2;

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
  // The stored value, 0 when the colour's cell does not exist.
  uint32_t Find(const Color& c) const {
    const auto& cell = cells_[Cell(c)];
    return cell ? (*cell)[Low(c)] : 0;
  }
  // Any non-zero value in the colour's cell, then in the cells beside it, else 0.
  uint32_t FindNear(const Color& c) const {
    static constexpr int kOffsets[7][3] = {{0, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (const auto& o : kOffsets) {
      const int r = (c.red >> 3) + o[0], g = (c.green >> 3) + o[1], b = (c.blue >> 3) + o[2];
      if (r < 0 || g < 0 || b < 0 || r > 31 || g > 31 || b > 31) continue;
      const auto& cell = cells_[r << 10 | g << 5 | b];
      if (!cell) continue;
      for (const uint32_t value : *cell) {
        if (value) return value;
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

int Channel(const Color& c, int channel) { return channel == 0 ? c.red : channel == 1 ? c.green : c.blue; }

// Distance for giving kept entries to boxes.
int64_t KeptDistance(const Color& a, const Color& b) {
  const int64_t mean_red = (a.red + b.red) / 2;
  const int64_t dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return 4 * dg * dg + (((512 + mean_red) * dr * dr) >> 8) + (((767 - mean_red) * db * db) >> 8);
}

// Distance for nearest entries of colours.
int64_t Distance(const Color& a, const Color& b) {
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
  Quantizer(const std::vector<ColorRecord>& colors, KimQuantizeProgress progress) : colors_(colors), progress_(progress) {}

  void Progress(int step) const {
    if (progress_) progress_(step, kProgressTotal);
  }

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
  KimQuantizeProgress progress_;
};

// For every entry the list of all entries by distance from it; nearest entries are found by
// walking these lists from a good first guess.
class NearestSearch {
 public:
  explicit NearestSearch(const std::vector<Color>& palette) : palette_(palette), sorted_(palette.size()) {
    for (size_t i = 0; i < palette.size(); ++i) {
      for (size_t j = 0; j < palette.size(); ++j) sorted_[i].push_back({Distance(palette[i], palette[j]), static_cast<int>(j)});
      std::stable_sort(sorted_[i].begin(), sorted_[i].end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
  }

  int Walk(const Color& c, int start) const {
    int64_t best = Distance(c, palette_[start]);
    for (bool moved = true; moved;) {
      moved = false;
      for (const auto& [from_start, candidate] : sorted_[start]) {
        if (from_start > best) break;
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

struct Images {
  tagKimImage* destination;
  const tagKimImage* source;
  const tagKimImage* mask;
  int width, height;
  int source_transparent;  // palette index of transparent source pixels, -1 none
};

const tagKimImage* ObjectOf(HIMAGE image) {
  return KimIsLiveImage(image) ? reinterpret_cast<const tagKimImage*>(image) : nullptr;
}

const BYTE* RowOf(const tagKimImage& image, int y) {
  return image.bits + static_cast<size_t>(y) * CalcDibScanBytes(image.header->biWidth, image.header->biBitCount);
}

// Reads row y as red, green, blue per pixel (kMargin pixels of room on either side) and marks
// its transparent pixels.
void ReadRow(const Images& im, int y, std::vector<int>& row, std::vector<bool>& transparent) {
  const BYTE* bits = RowOf(*im.source, y);
  const bool indexed = im.source->header->biBitCount == 8;
  const RGBQUAD* palette = KimColorTable(im.source->header);
  const BYTE* mask = im.mask ? RowOf(*im.mask, y) : nullptr;
  for (int x = 0; x < im.width; ++x) {
    int* out = &row[3 * (x + kMargin)];
    if (indexed) {
      const RGBQUAD e = bits[x] < KimColorTableRoom(*im.source) ? palette[bits[x]] : RGBQUAD{};
      out[0] = e.rgbRed, out[1] = e.rgbGreen, out[2] = e.rgbBlue;
      transparent[x] = bits[x] == im.source_transparent;
    } else {
      out[0] = bits[3 * x + 2], out[1] = bits[3 * x + 1], out[2] = bits[3 * x];
      transparent[x] = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1) == 0;
    }
  }
}

bool CountColors(const Images& im, ColorTable& table) {
  std::vector<int> row(3 * (im.width + 2 * kMargin));
  std::vector<bool> transparent(im.width);
  bool any = false;
  for (int y = 0; y < im.height; ++y) {
    ReadRow(im, y, row, transparent);
    for (int x = 0; x < im.width; ++x) {
      if (transparent[x]) continue;
      const int* p = &row[3 * (x + kMargin)];
      ++table.At({p[0], p[1], p[2]});
      any = true;
    }
  }
  return any;
}

// Gives the destination's first `keep` entries (but the transparent slot) to the unassigned
// box with the nearest mean; entries that find none become boxes of their own.
void AssignKeptEntries(std::vector<Box>& boxes, const RGBQUAD* table, int keep, int slot) {
  for (int j = 0; j < keep; ++j) {
    if (j == slot) continue;
    const Color kept = {table[j].rgbRed, table[j].rgbGreen, table[j].rgbBlue};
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

struct Mapping {
  const Images& im;
  ColorTable& cache;
  const NearestSearch& search;
  const std::vector<Color>& palette;
  int slot_index;        // final index of the transparent slot, -1 none
  int dither;

  // Final palette index of box position p: positions from the slot's index upward move up one.
  int FinalIndex(int p) const { return slot_index >= 0 && p >= slot_index ? p + 1 : p; }

  int EntryOf(const Color& c) const {
    if (const uint32_t cached = cache.Find(c)) return static_cast<int>(cached) - 1;
    const uint32_t near = cache.FindNear(c);
    const int entry = search.Walk(c, near ? static_cast<int>(near) - 1 : 0);
    cache.At(c) = static_cast<uint32_t>(entry + 1);
    return entry;
  }

  void OrderedRow(std::vector<int>& row, const std::vector<bool>& transparent, int y) const {
    for (int x = 0; x < im.width; ++x) {
      if (transparent[x]) continue;
      int* p = &row[3 * (x + kMargin)];
      const uint32_t cached = cache.Find({p[0], p[1], p[2]});
      if (!cached) continue;
      const Color& e = palette[cached - 1];
      const int target[3] = {e.red, e.green, e.blue};
      for (int i = 0; i < 3; ++i) {
        if (std::abs(p[i] - target[i]) > kKimBayer8[x & 7][y & 7]) p[i] = std::clamp(2 * p[i] - target[i], 0, 255);
      }
    }
  }

  static void Add(int* p, int share) { *p = std::clamp(*p + share, 0, 255); }

  void Spread(std::vector<int>& row, std::vector<int>& next, int x, int step, const int* e) const {
    for (int i = 0; i < 3; ++i) {
      auto at = [&](std::vector<int>& r, int dx) { return &r[3 * (x + dx + kMargin) + i]; };
      if (dither == KIM_DITHER_FLOYD_STEINBERG) {
        // Shares follow the scan direction: on reversed rows the pixel "ahead" lies to the
        // left, so no error lands on a pixel that is already written.
        const int h = e[i] >> 1;
        Add(at(row, step), h - (h >> 3));
        Add(at(next, -step), (h >> 1) - (h >> 3));
        Add(at(next, 0), (h >> 1) + (h >> 3));
        Add(at(next, step), e[i] - (h - (h >> 3)) - ((h >> 1) - (h >> 3)) - ((h >> 1) + (h >> 3)));
      } else {
        Add(at(row, step), e[i] >> 2);
        Add(at(row, 2 * step), e[i] >> 3);
        Add(at(next, -2 * step), e[i] >> 4);
        Add(at(next, -step), e[i] >> 3);
        Add(at(next, 0), e[i] >> 2);
        Add(at(next, step), e[i] >> 3);
        Add(at(next, 2 * step), e[i] >> 4);
      }
    }
  }

  void Run(KimQuantizeProgress progress) const {
    const size_t size = 3 * static_cast<size_t>(im.width + 2 * kMargin);
    std::vector<int> row(size), next(size, 0);
    std::vector<bool> transparent(im.width), next_transparent(im.width);
    const int stride = static_cast<int>(CalcDibScanBytes(im.width, 8));
    ReadRow(im, 0, row, transparent);
    for (int y = 0; y < im.height; ++y) {
      if (y + 1 < im.height) ReadRow(im, y + 1, next, next_transparent);
      if (dither == KIM_DITHER_ORDERED) OrderedRow(row, transparent, y);
      const bool forward = (y & 1) == 0;
      BYTE* out = im.destination->bits + static_cast<size_t>(y) * stride;
      for (int n = 0; n < im.width; ++n) {
        const int x = forward ? n : im.width - 1 - n;
        if (transparent[x]) {
          out[x] = static_cast<BYTE>(slot_index);
          continue;
        }
        int* p = &row[3 * (x + kMargin)];
        const int entry = EntryOf({p[0], p[1], p[2]});
        out[x] = static_cast<BYTE>(FinalIndex(entry));
        if (dither < KIM_DITHER_FLOYD_STEINBERG) continue;
        const Color& c = palette[entry];
        const int e[3] = {p[0] - c.red, p[1] - c.green, p[2] - c.blue};
        Spread(row, next, x, forward ? 1 : -1, e);
      }
      std::swap(row, next);
      std::swap(transparent, next_transparent);
      if (progress && im.height >= 5 && (y + 1) % (im.height / 5) == 0 && (y + 1) / (im.height / 5) <= 5) {
        progress(5 + (y + 1) / (im.height / 5), kProgressTotal);
      }
    }
  }
};

int TransparentIndexOf(const tagKimImage& image) {
  return image.color_key_count > 0 ? static_cast<int>(image.color_keys[0].palette_index) : -1;
}

bool ValidInputs(const tagKimImage* destination, const tagKimImage* source, const tagKimImage* mask) {
  if (!destination || !source || !destination->header || !source->header || !destination->bits || !source->bits) return false;
  const int source_bits = source->header->biBitCount;
  if ((source_bits != 24 && source_bits != 8) || destination->header->biBitCount != 8) return false;
  if (mask && (!mask->header || !mask->bits || mask->header->biBitCount != 1)) return false;
  auto same_size = [&](const tagKimImage* image) {
    return image->header->biWidth == source->header->biWidth && image->header->biHeight == source->header->biHeight;
  };
  return same_size(destination) && (!mask || same_size(mask));
}

// The transparent slot of the destination: its index (-1 none) and the colour its entry keeps.
struct Slot {
  int index = -1;
  RGBQUAD color = {0, 0, 255, 0};
};

Slot TransparentSlot(const tagKimImage& destination, bool indexed_source, bool masked) {
  Slot slot;
  if (destination.color_key_count > 0) {
    slot.index = std::clamp(TransparentIndexOf(destination), 0, 255);
    if (slot.index < KimColorTableRoom(destination)) slot.color = KimColorTable(destination.header)[slot.index];
  } else if (indexed_source || masked) {
    slot.index = 255;
  }
  return slot;
}

// Names the slot in the destination's colour keys: the first record is rewritten, or set up
// when there were none.
void MarkTransparentSlot(HIMAGE image, const tagKimImage& destination, int index) {
  std::array<KimColorKey, kKimMaxColorKeys> keys = {};
  const int count = std::clamp(destination.color_key_count, 1, kKimMaxColorKeys);
  std::copy(destination.color_keys, destination.color_keys + destination.color_key_count, keys.begin());
  keys[0] = KimColorKey{0, 0, static_cast<uint32_t>(index), 0, 1, 0, 0};
  KIMSetImageTransparent(image, keys.data(), count);
}

// Gives every colour of every box its nearest entry, cached in the table.
void CacheNearestEntries(const std::vector<Box>& boxes, const std::vector<ColorRecord>& colors,
                         const NearestSearch& search, ColorTable& cache) {
  for (size_t p = 0; p < boxes.size(); ++p) {
    for (const int i : boxes[p].colors) {
      cache.At(colors[i].color) = static_cast<uint32_t>(search.Walk(colors[i].color, static_cast<int>(p)) + 1);
    }
  }
}

int FineColorConvert(HIMAGE destination_image, HIMAGE source_image, HIMAGE mask_image, int wanted, int dither,
                     int keep, KimQuantizeProgress progress, int options) {
  auto* destination = const_cast<tagKimImage*>(ObjectOf(destination_image));
  const tagKimImage* source = ObjectOf(source_image);
  const tagKimImage* mask = mask_image ? ObjectOf(mask_image) : nullptr;
  const bool indexed_source = source && source->header && source->header->biBitCount == 8;
  if (indexed_source) mask = nullptr;
  else if (mask_image && !mask) return 0;
  if (!ValidInputs(destination, source, mask)) return 0;
  struct RefreshTable {
    HIMAGE image;
    ~RefreshTable() { KIMFillDIBColorTable(image); }
  } refresh{destination_image};

  const int entries = std::max(2, wanted);
  const int room = std::min(256, KimColorTableRoom(*destination));
  const int kept = std::min({entries, std::max(0, keep), room});
  const int transparent_index = indexed_source ? TransparentIndexOf(*source) : -1;
  const Images im{destination, source, mask, source->header->biWidth, std::abs(source->header->biHeight),
                  transparent_index < 256 ? transparent_index : -1};
  const Slot slot = TransparentSlot(*destination, indexed_source, mask != nullptr);
  if (progress) progress(1, kProgressTotal);

  ColorTable cache;
  if (!CountColors(im, cache)) return 0;
  const std::vector<ColorRecord> colors = cache.TakeColors();
  Quantizer quantizer(colors, progress);
  quantizer.Progress(2);

  quantizer.Progress(3);
  std::vector<Box> boxes(1);
  for (size_t i = 0; i < colors.size(); ++i) boxes[0].colors.push_back(static_cast<int>(i));
  quantizer.Statistics(boxes[0]);
  boxes[0].weight = static_cast<uint64_t>(im.width) * im.height;
  quantizer.Split(boxes, slot.index >= 0 ? entries - 1 : entries);
  for (Box& box : boxes) quantizer.Statistics(box);
  quantizer.Progress(4);

  AssignKeptEntries(boxes, KimColorTable(destination->header), kept, slot.index);
  const std::vector<Color> palette = quantizer.Palette(boxes);
  const NearestSearch search(palette);
  CacheNearestEntries(boxes, colors, search, cache);
  quantizer.Progress(5);

  const Mapping mapping{im, cache, search, palette, slot.index, dither};
  if (mapping.FinalIndex(static_cast<int>(palette.size()) - 1) >= room) return 0;
  if ((options & 1) == 0) mapping.Run(progress);

  RGBQUAD* table = KimColorTable(destination->header);
  for (size_t p = 0; p < palette.size(); ++p) {
    table[mapping.FinalIndex(static_cast<int>(p))] =
        RGBQUAD{static_cast<BYTE>(palette[p].blue), static_cast<BYTE>(palette[p].green), static_cast<BYTE>(palette[p].red), 0};
  }
  if (slot.index >= 0) {
    if (slot.index < room) table[slot.index] = slot.color;
    MarkTransparentSlot(destination_image, *destination, slot.index);
  }
  quantizer.Progress(kProgressTotal);
  return 1;
}

}  // namespace

int KIMFineColorConvert(HIMAGE destination, HIMAGE source, HIMAGE mask, int entries, int dither, int keep,
                        KimQuantizeProgress progress, int options) {
  try {
    return FineColorConvert(destination, source, mask, entries, dither, keep, progress, options);
  } catch (...) {
    return 0;
  }
}
