// SPDX-License-Identifier: GPL-3.0-or-later
// KIMColorConvert: set-up, palettes, the nearest-colour lookup and the undithered row
// converters; the dithered passes live in dithering.cpp.
#include "kba/kim/depth_conversion.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "kba/kim_depth.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/fast_memory.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/palettes.h"
#include "kba/kim/shared_palette.h"
#include "kba/metadata/dib_layout.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palette.h"

const BYTE kKimBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

const BYTE* KimDepthConversion::SourceRow(int y) const {
  return source->bits + static_cast<size_t>(y) * CalcDibScanBytes(width, source->header->biBitCount);
}

BYTE* KimDepthConversion::TargetRow(int y) const {
  return target->bits + static_cast<size_t>(y) * CalcDibScanBytes(width, target_bits);
}

int KimPixelIndex(const BYTE* row, int x, int bits) {
  if (bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  if (bits == 4) return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
  return row[x];
}

void KimPutPixel(BYTE* row, int x, int bits, int value) {
  if (bits == 1) {
    if (value == 1) row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
  } else if (bits == 4) {
    row[x >> 1] |= static_cast<BYTE>((value & 15) << ((x & 1) ? 0 : 4));
  } else {
    row[x] = static_cast<BYTE>(value);
  }
}

namespace {

// The progress divider of the calling thread.
struct TickState {
  KimTickCallback callback = nullptr;
  int period = 1;
  int counter = 0;
};
thread_local TickState t_tick;

constexpr RGBQUAD Rgb(int red, int green, int blue) {
  return RGBQUAD{static_cast<BYTE>(blue), static_cast<BYTE>(green), static_cast<BYTE>(red), 0};
}
constexpr RGBQUAD kFourGreys[4] = {Rgb(0, 0, 0), Rgb(128, 128, 128), Rgb(192, 192, 192), Rgb(255, 255, 255)};
constexpr RGBQUAD kSevenColors[7] = {Rgb(0, 0, 0),   Rgb(128, 128, 128), Rgb(192, 192, 192), Rgb(255, 255, 255),
                                     Rgb(255, 0, 0), Rgb(0, 255, 0),     Rgb(0, 0, 255)};
constexpr int kHistogramBins = 32768;
constexpr int kLookupEntries = 16384;

using Convert = KimDepthConversion;

void SetEntry(Convert& c, int i, const RGBQUAD& color) {
  c.red[i] = color.rgbRed;
  c.green[i] = color.rgbGreen;
  c.blue[i] = color.rgbBlue;
}

bool IsPaletteClass(int bits) { return bits <= 8; }

// Refuses the pairs that have no row converter.
bool Supported(int source_class, int target_bits, int dither, int kind) {
  if (kind != KIM_PALETTE_FIXED && kind != KIM_PALETTE_POPULARITY) return false;
  if (dither > KIM_DITHER_BURKES) return false;
  if (target_bits == 32 && source_class != 32) return false;
  const bool deep = source_class == 16 || source_class == 48;
  if (deep && (target_bits < 8 || dither != 0 || kind != KIM_PALETTE_FIXED)) return false;
  return !(source_class == 48 && target_bits == 8);
}

// ---- Popularity palette ----

int RoundTo5(int channel) { return std::min(31, (channel >> 3) + ((channel >> 2) & 1)); }

std::vector<uint32_t> CountColors(const Convert& c) {
  std::vector<uint32_t> counts(kHistogramBins, 0);
  for (int y = 0; y < c.height; ++y) {
    const BYTE* row = c.SourceRow(y);
    for (int x = 0; x < c.width; ++x) {
      if (IsPaletteClass(c.source_class)) {
        ++counts[KimPixelIndex(row, x, c.source_class)];
      } else {
        const BYTE* p = row + 3 * x;
        ++counts[RoundTo5(p[2]) << 10 | RoundTo5(p[1]) << 5 | RoundTo5(p[0])];
      }
    }
    KimProgressTick();
  }
  return counts;
}

// Candidate colours, most frequent first (the lower key on equal counts).
std::vector<RGBQUAD> Candidates(const Convert& c, int wanted) {
  const std::vector<uint32_t> counts = CountColors(c);
  const int bins = IsPaletteClass(c.source_class) ? c.source_palette_size : kHistogramBins;
  std::vector<int> keys(bins);
  std::iota(keys.begin(), keys.end(), 0);
  const int picked = std::min(wanted, bins);
  std::partial_sort(keys.begin(), keys.begin() + picked, keys.end(),
                    [&](int a, int b) { return counts[a] != counts[b] ? counts[a] > counts[b] : a < b; });
  std::vector<RGBQUAD> colors;
  for (int j = 0; j < wanted; ++j) {
    if (!IsPaletteClass(c.source_class)) {
      const int k = keys[j];
      colors.push_back(Rgb(((k >> 10) & 31) * 8, ((k >> 5) & 31) * 8, (k & 31) * 8));
    } else {
      colors.push_back(c.source_palette[j < picked ? keys[j] : 0]);
    }
  }
  return colors;
}

bool IsBright(const RGBQUAD& color) { return color.rgbRed > 180 || color.rgbGreen > 180 || color.rgbBlue > 180; }

void BuildPopularityPalette(Convert& c) {
  t_tick.period = 2;
  const int reserved = c.last_entry_free ? 1 : 0;
  if (c.target_bits == 1) {
    const int among = IsPaletteClass(c.source_class) ? c.source_palette_size : 2;
    const std::vector<RGBQUAD> candidates = Candidates(c, among);
    const auto bright = std::find_if(candidates.begin(), candidates.end(), IsBright);
    SetEntry(c, 0, Rgb(0, 0, 0));
    SetEntry(c, 1, bright != candidates.end() ? *bright : Rgb(255, 255, 255));
    return;
  }
  const bool dithered = c.dither != 0;
  const RGBQUAD* fixed = nullptr;
  int fixed_count = 0;
  std::array<RGBQUAD, 64> fixed_table = {};
  if (c.target_bits == 4) {
    fixed = dithered ? kSevenColors : kFourGreys;
    fixed_count = dithered ? 7 : 4;
  } else if (dithered) {
    fixed = KimColorCube64().data();
    fixed_count = 64;
  } else {
    KimWriteDefaultPalette(fixed_table.data(), 16);
    fixed = fixed_table.data();
    fixed_count = 16;
  }
  const int wanted = DibPaletteSize(static_cast<WORD>(c.target_bits)) - fixed_count - reserved;
  const std::vector<RGBQUAD> candidates = Candidates(c, wanted);
  for (int i = 0; i < wanted; ++i) SetEntry(c, i, candidates[i]);
  for (int i = 0; i < fixed_count; ++i) SetEntry(c, wanted + i, fixed[i]);
}

void BuildFixedPalette(Convert& c, const BYTE* palette) {
  if (palette) {
    for (int i = 0; i < c.entries; ++i) SetEntry(c, i, Rgb(palette[4 * i], palette[4 * i + 1], palette[4 * i + 2]));
    return;
  }
  std::array<RGBQUAD, 256> table = {};
  KimWriteDefaultPalette(table.data(), DibPaletteSize(static_cast<WORD>(c.target_bits)));
  for (int i = 0; i < c.entries; ++i) SetEntry(c, i, table[i]);
}

void BuildPalette(Convert& c, int kind, const BYTE* palette) {
  if (c.grey) {
    for (int i = 0; i < c.entries; ++i) SetEntry(c, i, Rgb(i, i, i));
  } else if (kind == KIM_PALETTE_POPULARITY) {
    BuildPopularityPalette(c);
  } else {
    BuildFixedPalette(c, palette);
  }
}

// ---- Lookup ----

// A logical palette of the entries built so far, deleted with the holder.
class LogicalPalette {
 public:
  explicit LogicalPalette(const Convert& c) {
    std::vector<BYTE> storage(offsetof(LOGPALETTE, palPalEntry) + c.entries * sizeof(PALETTEENTRY));
    auto* description = reinterpret_cast<LOGPALETTE*>(storage.data());
    description->palVersion = 0x300;
    description->palNumEntries = static_cast<WORD>(c.entries);
    auto* entries = reinterpret_cast<PALETTEENTRY*>(storage.data() + offsetof(LOGPALETTE, palPalEntry));
    for (int i = 0; i < c.entries; ++i) entries[i] = {c.red[i], c.green[i], c.blue[i], 0};
    palette_ = CreatePalette(description);
  }
  ~LogicalPalette() {
    if (palette_) DeleteObject(palette_);
  }
  LogicalPalette(const LogicalPalette&) = delete;
  LogicalPalette& operator=(const LogicalPalette&) = delete;

  BYTE Nearest(int red, int green, int blue) const {
    return static_cast<BYTE>(GetNearestPaletteIndex(palette_, RGB(red, green, blue)));
  }

 private:
  HPALETTE palette_ = nullptr;
};

int Luminance(const RGBQUAD& color) { return (11 * color.rgbBlue + 30 * color.rgbRed + 59 * color.rgbGreen) / 100; }

void BuildLookup(Convert& c) {
  if (c.entries == 0) {
    for (int i = 0; i < c.source_palette_size; ++i) SetEntry(c, i, c.source_palette[i]);
    return;
  }
  const LogicalPalette palette(c);
  if (!IsPaletteClass(c.source_class) || c.dither != 0) {
    if (c.grey) return;
    c.table.resize(kLookupEntries);
    for (int key = 0; key < kLookupEntries; ++key) {
      c.table[key] = palette.Nearest((key & 31) * 8, ((key >> 5) & 31) * 8, (key >> 10) * 16);
    }
    return;
  }
  for (int i = 0; i < c.source_palette_size; ++i) {
    const RGBQUAD& color = c.source_palette[i];
    c.map[i] = c.grey ? static_cast<BYTE>(Luminance(color))
                      : palette.Nearest(color.rgbRed, color.rgbGreen, color.rgbBlue);
  }
}

// ---- Undithered rows ----

// The target palette index of pixel x.
int TargetIndex(const Convert& c, const BYTE* row, int x) {
  switch (c.source_class) {
    case 16:
      return row[2 * x + 1];
    case 24: {
      const BYTE* p = row + 3 * x;
      if (!c.grey) return c.table[KimColorKey554(p[2], p[1], p[0])];
      const int grey = (30 * p[2] + 59 * p[1] + 11 * p[0]) / 100;
      return c.last_entry_free ? std::min(grey, 254) : grey;
    }
    default:
      return c.map[KimPixelIndex(row, x, c.source_class)];
  }
}

void PutTrueColor(const Convert& c, BYTE* out, const BYTE* row, int x) {
  switch (c.source_class) {
    case 16:
      out[0] = out[1] = out[2] = row[2 * x + 1];
      return;
    case 24:
      KimFastMemCopy(out, row + 3 * x, 3);
      return;
    case 32:
      KimFastMemCopy(out, row + 4 * x, 3);
      return;
    case 48:
      for (int i = 0; i < 3; ++i) out[i] = row[6 * x + 2 * i + 1];
      return;
    default: {
      const int index = KimPixelIndex(row, x, c.source_class);
      out[0] = c.blue[index];
      out[1] = c.green[index];
      out[2] = c.red[index];
    }
  }
}

void ConvertRow(const Convert& c, int y) {
  const BYTE* row = c.SourceRow(y);
  BYTE* out = c.TargetRow(y);
  if (c.target_bits == 24 && c.source_class == 24) {
    KimFastMemCopy(out, row, static_cast<size_t>(3) * c.width);
    return;
  }
  for (int x = 0; x < c.width; ++x) {
    if (c.target_bits == 24) {
      PutTrueColor(c, out + 3 * x, row, x);
    } else {
      KimPutPixel(out, x, c.target_bits, TargetIndex(c, row, x));
    }
  }
}

constexpr int kParallelSide = 512;

void ConvertRows(const Convert& c) {
  if (!t_tick.callback && c.source_class != 32 && c.width >= kParallelSide && c.height >= kParallelSide) {
#pragma omp parallel for schedule(dynamic, 1)
    for (int y = 0; y < c.height; ++y) ConvertRow(c, y);
    return;
  }
  for (int y = 0; y < c.height; ++y) {
    ConvertRow(c, y);
    KimProgressTick();
  }
}

void WritePalette(const Convert& c) {
  RGBQUAD* table = KimColorTable(c.target->header);
  const int room = std::min(c.entries, KimColorTableRoom(*c.target));
  for (int i = 0; i < room; ++i) table[i] = Rgb(c.red[i], c.green[i], c.blue[i]);
}

// Runs the conversion on locked images; the target is the caller's to return.
void Run(Convert& c, int kind, const BYTE* palette) {
  c.entries = c.target_bits <= 8 ? DibPaletteSize(static_cast<WORD>(c.target_bits)) : 0;
  if (c.entries == 0) c.dither = 0;
  if (c.last_entry_free && c.entries > 0 && c.target_bits > 1) --c.entries;
  KimSetProgressTick(t_tick.callback, 1);
  if (c.entries > 0) BuildPalette(c, kind, palette);
  BuildLookup(c);
  if (c.dither == 0) {
    ConvertRows(c);
  } else {
    KimDitherRows(c);
  }
  WritePalette(c);
}

HIMAGE ColorConvert(HIMAGE image, WORD bits, WORD dither, WORD palette_kind, int grey, const BYTE* palette,
                    KimTickCallback tick) {
  KimImageLock source(image, kKimLockRead);
  if (!source || !source->header || !source->bits) return 0;
  Convert c;
  c.source = source.Get();
  c.width = source->header->biWidth;
  c.height = std::abs(source->header->biHeight);
  c.source_class = RoundToImageBitCount(source->header->biBitCount);
  c.grey = grey != 0;
  c.dither = c.grey ? 0 : dither;
  c.target_bits = RoundToDibBitCount(c.grey ? 8 : bits);
  int kind = palette_kind;
  if (c.source_class == 32) {
    c.target_bits = 24;
    c.dither = 0;
    kind = 0;
    c.grey = false;
  }
  c.last_entry_free = (kind & KIM_PALETTE_LAST_ENTRY_FREE) != 0;
  kind &= ~KIM_PALETTE_LAST_ENTRY_FREE;
  if (!Supported(c.source_class, c.target_bits, c.dither, kind)) return 0;
  if (IsPaletteClass(c.source_class)) {
    c.source_palette = KimColorTable(source->header);
    c.source_palette_size = std::min(DibPaletteSize(static_cast<WORD>(c.source_class)), KimColorTableRoom(*source.Get()));
  }
  KimImageRef result(KIMCreateImage(c.width, c.height, c.target_bits));
  KimImageLock target(result.Get(), kKimLockWrite);
  if (!target || !target->bits) return 0;
  c.target = target.Get();
  const TickState saved = t_tick;
  t_tick.callback = tick;
  Run(c, kind, palette);
  t_tick = saved;
  target.Release();
  source.Release();
  KIMFillDIBColorTable(result.Get());
  KimTransferExtendedData(image, result.Get());
  return result.Detach();
}

}  // namespace

void KimSetProgressTick(KimTickCallback tick, int period) {
  t_tick.callback = tick;
  t_tick.period = std::max(1, period);
  t_tick.counter = 0;
}

void KimProgressTick() {
  if (!t_tick.callback) return;
  if (++t_tick.counter < t_tick.period) return;
  t_tick.counter = 0;
  t_tick.callback();
}

HIMAGE KIMColorConvert(HIMAGE image, WORD bits, WORD dither, WORD palette_kind, int grey, const BYTE* palette,
                       KimTickCallback tick) {
  try {
    return ColorConvert(image, bits, dither, palette_kind, grey, palette, tick);
  } catch (...) {
    return 0;
  }
}
