// SPDX-License-Identifier: GPL-3.0-or-later
// Dithered rows of KIMColorConvert: ordered (Bayer) dithering and error diffusion
// (Floyd-Steinberg, Burkes). Working rows hold one value per channel as int.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <span>
#include <vector>

#include "kba/kim/depth_conversion.h"
#include "kba/kim_depth.h"

namespace {

using Convert = KimDepthConversion;

// Pixels of room on either side of a working row for error that falls outside the row.
constexpr int kMargin = 2;

int Clip(int value) { return std::clamp(value, 0, 255); }

// Channels per working pixel: 1 (grey) for 1-bit targets, else 3 (blue, green, red).
int Channels(const Convert& c) { return c.target_bits == 1 ? 1 : 3; }

int GreyOf(int red, int green, int blue, int divisor) {
  return std::min(255, (11 * blue + 30 * red + 59 * green) / divisor);
}

// Reads source row y into a working row (pixel 0 at offset kMargin).
void ReadRow(const Convert& c, int y, int* work) {
  const BYTE* row = c.SourceRow(y);
  const bool palette = c.source_class <= 8;
  for (int x = 0; x < c.width; ++x) {
    int blue, green, red;
    if (palette) {
      const RGBQUAD& color = c.source_palette[KimPixelIndex(row, x, c.source_class)];
      blue = color.rgbBlue, green = color.rgbGreen, red = color.rgbRed;
    } else {
      blue = row[3 * x], green = row[3 * x + 1], red = row[3 * x + 2];
    }
    int* out = work + Channels(c) * (x + kMargin);
    if (Channels(c) == 1) {
      out[0] = GreyOf(red, green, blue, palette ? 90 : 85);
    } else {
      out[0] = blue, out[1] = green, out[2] = red;
    }
  }
}

int Nearest(const Convert& c, const int* p) { return c.table[KimColorKey554(p[2], p[1], p[0])]; }

// ---- Ordered ----

// For each entry, the nearest lighter entry by |d red| + |d green| + |d blue| (0 < d < 300,
// the lower index on equal distance); the entry itself when there is none. The matching
// darker table would never be chosen, since the error measure is never negative.
std::vector<int> LighterNeighbours(const Convert& c) {
  std::vector<int> lighter(c.entries);
  for (int j = 0; j < c.entries; ++j) {
    const int sum = c.red[j] + c.green[j] + c.blue[j];
    int best = 300;
    lighter[j] = j;
    for (int i = 0; i < c.entries; ++i) {
      const int d = std::abs(c.red[i] - c.red[j]) + std::abs(c.green[i] - c.green[j]) + std::abs(c.blue[i] - c.blue[j]);
      if (d > 0 && d < best && c.red[i] + c.green[i] + c.blue[i] > sum) best = d, lighter[j] = i;
    }
  }
  return lighter;
}

int OrderedPixel(const Convert& c, int* p, int threshold, const std::vector<int>& lighter) {
  if (c.target_bits == 1) return p[0] > 250 ? 1 : p[0] < 5 ? 0 : (p[0] >> 2) > threshold;
  const int entry = Nearest(c, p);
  const int colour[3] = {c.blue[entry], c.green[entry], c.red[entry]};
  if (c.target_bits == 8) {
    for (int i = 0; i < 3; ++i) {
      const int d = p[i] - colour[i];
      if (std::abs(d) > threshold) p[i] = Clip(p[i] + d);
    }
    return Nearest(c, p);
  }
  const int m = (std::abs(p[0] - colour[0]) + std::abs(p[1] - colour[1]) + std::abs(p[2] - colour[2])) / 3;
  if ((m >> 2) <= threshold) return entry;
  const int n = lighter[entry];
  const int neighbour[3] = {c.blue[n], c.green[n], c.red[n]};
  return Nearest(c, neighbour);
}

void OrderedRows(const Convert& c, std::vector<int>& work) {
  const std::vector<int> lighter = c.target_bits == 4 ? LighterNeighbours(c) : std::vector<int>();
  for (int y = 0; y < c.height; ++y) {
    ReadRow(c, y, work.data());
    BYTE* out = c.TargetRow(y);
    for (int x = 0; x < c.width; ++x) {
      int* p = work.data() + Channels(c) * (x + kMargin);
      KimPutPixel(out, x, c.target_bits, OrderedPixel(c, p, kKimBayer8[x & 7][y & 7], lighter));
    }
    KimProgressTick();
  }
}

// ---- Error diffusion ----

struct Share {
  int offset;  // columns from the pixel
  int weight;
};
struct Diffusion {
  int shift;
  std::span<const Share> same_row;
  std::span<const Share> next_row;
};

constexpr Share kFloydSteinbergSameRow[] = {{1, 7}};
constexpr Share kFloydSteinbergNextRow[] = {{-1, 3}, {0, 5}, {1, 1}};
constexpr Share kBurkesSameRow[] = {{1, 8}, {2, 4}};
constexpr Share kBurkesNextRow[] = {{-2, 2}, {-1, 4}, {0, 8}, {1, 4}, {2, 2}};
constexpr Diffusion kFloydSteinberg = {4, kFloydSteinbergSameRow, kFloydSteinbergNextRow};
constexpr Diffusion kBurkes = {5, kBurkesSameRow, kBurkesNextRow};

void Spread(int* row, int channels, int x, std::span<const Share> shares, const int* error, int shift) {
  for (const Share& share : shares) {
    int* p = row + channels * (x + kMargin + share.offset);
    for (int i = 0; i < channels; ++i) p[i] = Clip(p[i] + ((error[i] * share.weight) >> shift));
  }
}

// Diffuses the error of every pixel of `current` and writes the chosen values to `out`
// (null: the values are only diffused).
void Diffuse(const Convert& c, const Diffusion& kind, int* current, int* next, BYTE* out) {
  const int channels = Channels(c);
  for (int x = 0; x < c.width; ++x) {
    const int* p = current + channels * (x + kMargin);
    int error[3] = {};
    int value;
    if (channels == 1) {
      value = p[0] > 127 ? 1 : 0;
      error[0] = value ? p[0] - 255 : p[0];
    } else {
      value = Nearest(c, p);
      const int colour[3] = {c.blue[value], c.green[value], c.red[value]};
      for (int i = 0; i < 3; ++i) error[i] = p[i] - colour[i];
    }
    if (out) KimPutPixel(out, x, c.target_bits, value);
    Spread(current, channels, x, kind.same_row, error, kind.shift);
    Spread(next, channels, x, kind.next_row, error, kind.shift);
  }
}

void DiffusionRows(const Convert& c, const Diffusion& kind, std::vector<int>& current, std::vector<int>& next) {
  ReadRow(c, 0, current.data());
  next = current;
  Diffuse(c, kind, current.data(), next.data(), nullptr);
  current = next;
  for (int y = 0; y < c.height; ++y) {
    if (y + 1 < c.height) ReadRow(c, y + 1, next.data());
    Diffuse(c, kind, current.data(), next.data(), c.TargetRow(y));
    current = next;
    KimProgressTick();
  }
}

}  // namespace

bool KimDitherRows(const KimDepthConversion& c) {
  if (c.height == 0 || c.width == 0) return true;
  std::vector<int> current;
  std::vector<int> next;
  try {
    current.resize(static_cast<size_t>(Channels(c)) * (c.width + 2 * kMargin));
    next.resize(current.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (c.dither == KIM_DITHER_ORDERED) {
    OrderedRows(c, current);
  } else {
    DiffusionRows(c, c.dither == KIM_DITHER_BURKES ? kBurkes : kFloydSteinberg, current, next);
  }
  return true;
}
