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
#include "kba/kim/colour_boxes.h"
#include "kba/kim/depth_conversion.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/metadata/dib_layout.h"

namespace {

// Converts a 24-bit or 8-bit source into 8-bit pixels and a palette in two passes over the rows.
// The first pass counts the colours of the opaque pixels; these start as one box, which is split,
// and the boxes give the palette. The table that held the counts then serves as a cache from
// colour to palette position for the second pass, which dithers and writes the indices. Palette
// positions and final indices differ once a transparent slot is reserved, so pixels and colour
// table both go through FinalIndex. The destination's colour table is written last, because
// entries to keep are read from it earlier.
constexpr int kProgressTotal = 20;
// The wider dither kernel reaches two pixels ahead and two behind. Two spare pixels on either side
// let shares at the row ends land in the buffer without a bounds test.
constexpr int kMargin = 2;

using namespace kba_quantize;

struct Images {
  tagKimImage* destination;
  const tagKimImage* source;
  const tagKimImage* mask;
  int width, height;
  int source_transparent;  // palette index of transparent source pixels, -1 none
};

// A handle is the address of its object, so a live one is simply recast. A dead handle gives null,
// which the caller turns into a result of 0.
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
      // An index past the end of the colour table reads as black instead of memory behind the
      // table.
      const RGBQUAD e = bits[x] < KimColorTableRoom(*im.source) ? palette[bits[x]] : RGBQUAD{};
      out[0] = e.rgbRed, out[1] = e.rgbGreen, out[2] = e.rgbBlue;
      // Without a transparent index source_transparent is -1, which no byte equals, so no pixel is
      // marked.
      transparent[x] = bits[x] == im.source_transparent;
    } else {
      out[0] = bits[3 * x + 2], out[1] = bits[3 * x + 1], out[2] = bits[3 * x];
      // Mask bits run from the high bit down and a clear bit means transparent: pixel 10 is tested
      // in byte 1, bit 5.
      transparent[x] = mask && ((mask[x >> 3] >> (7 - (x & 7))) & 1) == 0;
    }
  }
}

// Transparent pixels are skipped so that hidden colours take no palette entries. The result is
// false when no opaque pixel exists, and the conversion then ends before a pixel is written.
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

struct Mapping {
  const Images& im;
  // Values are the palette position plus one, which leaves 0 to mean that the colour has no entry
  // yet.
  ColorTable& cache;
  const NearestSearch& search;
  // In box order, without the transparent slot; index it with a position, not with a final index.
  const std::vector<Color>& palette;
  int slot_index;        // final index of the transparent slot, -1 none
  int dither;

  // Final palette index of box position p: positions from the slot's index upward move up one.
  int FinalIndex(int p) const { return slot_index >= 0 && p >= slot_index ? p + 1 : p; }

  // A colour not in the cache is searched from the entry of a nearby cached colour, or from entry
  // 0 when there is none. The result is stored, so each further pixel of that colour costs one
  // lookup.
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
      // Without a known entry there is no distance to compare with the threshold, so the pixel
      // keeps its colour.
      if (!cached) continue;
      const Color& e = palette[cached - 1];
      const int target[3] = {e.red, e.green, e.blue};
      for (int i = 0; i < 3; ++i) {
        // A channel further from its entry than the threshold at this position is pushed away by
        // the same distance again, so that EntryOf may choose another entry. With value 100, entry
        // 90 and threshold 6 it becomes 110; with threshold 12 it stays 100.
        if (std::abs(p[i] - target[i]) > kKimBayer8[x & 7][y & 7]) p[i] = std::clamp(2 * p[i] - target[i], 0, 255);
      }
    }
  }

  // Clamping after each share keeps every value a valid channel for the colour lookup; the part
  // beyond 0 to 255 is lost.
  static void Add(int* p, int share) { *p = std::clamp(*p + share, 0, 255); }

  void Spread(std::vector<int>& row, std::vector<int>& next, int x, int step, const int* e) const {
    for (int i = 0; i < 3; ++i) {
      // The margin keeps the index valid for positions outside the row: x = 0 with dx = -2 gives
      // element 0.
      auto at = [&](std::vector<int>& r, int dx) { return &r[3 * (x + dx + kMargin) + i]; };
      if (dither == KIM_DITHER_FLOYD_STEINBERG) {
        // Shares follow the scan direction: on reversed rows the pixel "ahead" lies to the
        // left, so no error lands on a pixel that is already written.
        const int h = e[i] >> 1;
        Add(at(row, step), h - (h >> 3));
        Add(at(next, -step), (h >> 1) - (h >> 3));
        Add(at(next, 0), (h >> 1) + (h >> 3));
        // The last share is the remainder, so the four add up to the error in spite of the shifts.
        // An error of 32 gives h = 16 and shares of 14, 6, 10 and 2, which are 7, 3, 5 and 1
        // sixteenths.
        Add(at(next, step), e[i] - (h - (h >> 3)) - ((h >> 1) - (h >> 3)) - ((h >> 1) + (h >> 3)));
      } else {
        // The seven shares add up to the whole error for multiples of 16: 16 gives 4, 2, 1, 2, 4,
        // 2 and 1. Otherwise each shift rounds down by itself and the sum can differ.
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
    // Row 0 exists here, since CountColors has found at least one opaque pixel before.
    ReadRow(im, 0, row, transparent);
    for (int y = 0; y < im.height; ++y) {
      // The next row must be read before the current one is mapped, because reading overwrites the
      // buffer and would wipe out the error shares added to it. After the last row the shares go
      // into a buffer that is not mapped any more.
      if (y + 1 < im.height) ReadRow(im, y + 1, next, next_transparent);
      if (dither == KIM_DITHER_ORDERED) OrderedRow(row, transparent, y);
      // Even rows run left to right and odd rows right to left, so errors are not pushed to the
      // same side on every row.
      const bool forward = (y & 1) == 0;
      BYTE* out = im.destination->bits + static_cast<size_t>(y) * stride;
      for (int n = 0; n < im.width; ++n) {
        const int x = forward ? n : im.width - 1 - n;
        if (transparent[x]) {
          // A pixel is only marked transparent for an 8-bit or masked source, and TransparentSlot
          // reserves a slot for both, so the index is not -1 here.
          out[x] = static_cast<BYTE>(slot_index);
          continue;
        }
        int* p = &row[3 * (x + kMargin)];
        const int entry = EntryOf({p[0], p[1], p[2]});
        out[x] = static_cast<BYTE>(FinalIndex(entry));
        // Relies on the order of the dither constants: values below Floyd-Steinberg spread no
        // error, and values above it use the wider kernel.
        if (dither < KIM_DITHER_FLOYD_STEINBERG) continue;
        const Color& c = palette[entry];
        const int e[3] = {p[0] - c.red, p[1] - c.green, p[2] - c.blue};
        Spread(row, next, x, forward ? 1 : -1, e);
      }
      std::swap(row, next);
      std::swap(transparent, next_transparent);
      // Gives at most five reports, steps 6 to 10. With 13 rows the interval is 2, so rows 2 to 10
      // report and row 12 is stopped by the limit of 5. Images under five rows would divide by
      // zero and report nothing.
      if (progress && im.height >= 5 && (y + 1) % (im.height / 5) == 0 && (y + 1) / (im.height / 5) <= 5) {
        progress(5 + (y + 1) / (im.height / 5), kProgressTotal);
      }
    }
  }
};

// For palette images the blue field of the first colour key holds a palette index, not a colour.
int TransparentIndexOf(const tagKimImage& image) {
  return image.color_key_count > 0 ? static_cast<int>(image.color_keys[0].blue) : -1;
}

bool ValidInputs(const tagKimImage* destination, const tagKimImage* source, const tagKimImage* mask) {
  if (!destination || !source || !destination->header || !source->header || !destination->bits || !source->bits) return false;
  const int source_bits = source->header->biBitCount;
  if ((source_bits != 24 && source_bits != 8) || destination->header->biBitCount != 8) return false;
  if (mask && (!mask->header || !mask->bits || mask->header->biBitCount != 1)) return false;
  auto same_size = [&](const tagKimImage* image) {
    return image->header->biWidth == source->header->biWidth && image->header->biHeight == source->header->biHeight;
  };
  // Heights are compared with their sign, so a top-down and a bottom-up image do not match. The
  // passes depend on this, as they pair rows by their order in memory.
  return same_size(destination) && (!mask || same_size(mask));
}

// The transparent slot of the destination: its index (-1 none) and the colour its entry keeps.
struct Slot {
  int index = -1;
  RGBQUAD color = {0, 0, 255, 0};
};

// An existing colour key of the destination decides the slot, even for a source without
// transparency. Otherwise index 255 is reserved for an 8-bit or masked source, and a plain 24-bit
// source gets no slot.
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
  std::array<tagKimTransparentKey, kKimMaxColorKeys> keys = {};
  const int count = std::clamp(destination.color_key_count, 1, kKimMaxColorKeys);
  std::copy(destination.color_keys, destination.color_keys + destination.color_key_count, keys.begin());
  keys[0] = tagKimTransparentKey{0, 0, index, 0, 1, 0, 0};
  KIMSetImageTransparent(image, keys.data(), count);
}

int FineColorConvert(HIMAGE destination_image, HIMAGE source_image, HIMAGE mask_image, int wanted, int dither,
                     int keep, KimQuantizeProgress progress, int options) {
  auto* destination = const_cast<tagKimImage*>(ObjectOf(destination_image));
  const tagKimImage* source = ObjectOf(source_image);
  const tagKimImage* mask = mask_image ? ObjectOf(mask_image) : nullptr;
  const bool indexed_source = source && source->header && source->header->biBitCount == 8;
  // An 8-bit source marks transparency by palette index, so a mask passed with it is ignored, even
  // a dead handle.
  if (indexed_source) mask = nullptr;
  else if (mask_image && !mask) return 0;
  if (!ValidInputs(destination, source, mask)) return 0;
  // The destructor runs on each way out from here, including failures and exceptions.
  struct RefreshTable {
    HIMAGE image;
    ~RefreshTable() { KIMFillDIBColorTable(image); }
  } refresh{destination_image};

  const int entries = std::max(2, wanted);
  const int room = std::min(256, KimColorTableRoom(*destination));
  // With 16 entries wanted, 20 to keep and room for 256, 16 are kept; a negative request keeps
  // none.
  const int kept = std::min({entries, std::max(0, keep), room});
  const int transparent_index = indexed_source ? TransparentIndexOf(*source) : -1;
  const Images im{destination, source, mask, source->header->biWidth, std::abs(source->header->biHeight),
                  transparent_index < 256 ? transparent_index : -1};
  const Slot slot = TransparentSlot(*destination, indexed_source, mask != nullptr);
  if (progress) progress(1, kProgressTotal);

  ColorTable cache;
  if (!CountColors(im, cache)) return 0;
  const std::vector<ColorRecord> colors = cache.TakeColors();
  Quantizer quantizer(colors);
  if (progress) progress(2, kProgressTotal), progress(3, kProgressTotal);
  std::vector<Box> boxes(1);
  for (size_t i = 0; i < colors.size(); ++i) boxes[0].colors.push_back(static_cast<int>(i));
  quantizer.Statistics(boxes[0]);
  boxes[0].weight = static_cast<uint64_t>(im.width) * im.height;
  // The reserved slot takes one of the requested entries, so one box fewer is asked for.
  quantizer.Split(boxes, slot.index >= 0 ? entries - 1 : entries);
  for (Box& box : boxes) quantizer.Statistics(box);
  if (progress) progress(4, kProgressTotal);

  std::vector<Color> kept_colours;
  for (int j = 0; j < kept; ++j) {
    const RGBQUAD& e = KimColorTable(destination->header)[j];
    kept_colours.push_back({e.rgbRed, e.rgbGreen, e.rgbBlue});
  }
  AssignKeptEntries(boxes, kept_colours, slot.index);
  const std::vector<Color> palette = quantizer.Palette(boxes);
  const NearestSearch search(palette);
  CacheNearestEntries(boxes, colors, search, cache);
  if (progress) progress(5, kProgressTotal);

  const Mapping mapping{im, cache, search, palette, slot.index, dither};
  // Checked before any pixel or table entry is written. With 16 colours and slot 3, position 15
  // moves to index 16, which does not fit a table of 16.
  if (mapping.FinalIndex(static_cast<int>(palette.size()) - 1) >= room) return 0;
  // Bit 0 of the options leaves the pixels as they are; the palette and the colour key are still
  // written.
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
  if (progress) progress(kProgressTotal, kProgressTotal);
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
