// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/coverage_resolve.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Set bits of each nibble: one nibble is one pixel's four samples in one coverage row.
constexpr uint8_t kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
// Pixels counted at a time; a multiple of eight keeps every pass on whole coverage words.
constexpr int kChunk = 1024;
constexpr int kFullCount = 16;

struct Band {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int first_coverage_row = 0;  // coverage row (from the top) of the rectangle's top row
};

struct Bgr {
  BYTE b, g, r;
};

// Row `row` counted from the top of a bottom-up image.
BYTE* TopDownRow(HIMAGE image, int row) {
  return KIMGetBits(image) + static_cast<ptrdiff_t>(KIMHeight(image) - 1 - row) * KIMGetScanBytes(image);
}

// The normalised rectangle and where its coverage lies, or false when it does not fit the target
// or the coverage image.
bool PlaceBand(int factor, HIMAGE coverage, HIMAGE target, const RECT& rect, Band* band) {
  if (!KIMGetBits(coverage) || !KIMGetBits(target) || KIMbpp(coverage) != 1) return false;
  band->left = std::min(rect.left, rect.right);
  band->top = std::min(rect.top, rect.bottom);
  const int64_t right = std::max(rect.left, rect.right);
  const int64_t bottom = std::max(rect.top, rect.bottom);
  if (band->left < 0 || band->top < 0 || right >= KIMWidth(target) || bottom >= KIMHeight(target)) return false;
  band->width = static_cast<int>(right - band->left + 1);
  band->height = static_cast<int>(bottom - band->top + 1);
  const int64_t band_rows = static_cast<int64_t>(factor) * band->height;
  const int64_t used_rows = 4 * static_cast<int64_t>(band->height);
  if (band_rows < used_rows || band_rows > KIMHeight(coverage)) return false;
  if (4 * static_cast<int64_t>(band->width) > KIMWidth(coverage)) return false;
  band->first_coverage_row = static_cast<int>(band_rows - used_rows);
  return true;
}

// Adds the samples of `pixels` pixels of one coverage row, starting at pixel `first` (a multiple
// of eight), to the counts, and clears the words read.
void CountCoverageRow(BYTE* row, int first, int pixels, uint8_t* counts) {
  BYTE* word = row + first / 2;
  for (int done = 0; done < pixels; done += 8, word += 4) {
    uint32_t value = 0;
    std::memcpy(&value, word, 4);
    if (value == 0) continue;
    const int last = std::min(8, pixels - done);
    for (int p = 0; p < last; ++p) {
      const BYTE byte = word[p / 2];
      counts[done + p] += kNibbleBits[(p % 2 == 0) ? (byte >> 4) : (byte & 0x0F)];
    }
    std::memset(word, 0, 4);
  }
}

// Zeroes the counts of pixels whose mask bit is 0; a mask of another width than the target's is
// ignored, and target pixels that the offsets move off the mask count as masked.
void ApplyClipMask(HIMAGE mask, HIMAGE target, int y, int x, int pixels, int mask_x, int mask_y, uint8_t* counts) {
  if (!mask || !KIMGetBits(mask) || KIMbpp(mask) != 1 || KIMWidth(mask) != KIMWidth(target)) return;
  const int64_t my = static_cast<int64_t>(y) + mask_y;
  if (my < 0 || my >= KIMHeight(mask)) {
    std::fill(counts, counts + pixels, 0);
    return;
  }
  const BYTE* row = TopDownRow(mask, static_cast<int>(my));
  const int64_t width = KIMWidth(mask);  // a handle lookup: once a row
  for (int p = 0; p < pixels; ++p) {
    const int64_t mx = static_cast<int64_t>(x) + p + mask_x;
    const bool open = mx >= 0 && mx < width && (row[mx >> 3] & (0x80 >> (mx & 7)));
    if (!open) counts[p] = 0;
  }
}

BYTE Toward(BYTE d, BYTE s, int c, int full) { return static_cast<BYTE>(d + (s - d) * c / full); }

void BlendPixel(BYTE* pixel, Bgr s, int c, int full) {
  if (c <= 0) return;
  if (c >= full) {
    pixel[0] = s.b, pixel[1] = s.g, pixel[2] = s.r;
    return;
  }
  pixel[0] = Toward(pixel[0], s.b, c, full);
  pixel[1] = Toward(pixel[1], s.g, c, full);
  pixel[2] = Toward(pixel[2], s.r, c, full);
}

Bgr FromColorRef(COLORREF color) {
  return {static_cast<BYTE>(color >> 16), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color)};
}

// Blends the counts into target row `y` from column `x`; `source` is the colour image's row at
// the same position, or null for the solid colour. Counts are cleared after use.
void BlendCounts(HIMAGE target, int y, int x, int pixels, COLORREF color, const BYTE* source, uint8_t* counts) {
  BYTE* row = TopDownRow(target, y);
  if (KIMbpp(target) == 1) {
    const bool set = (color & 0x00FFFFFF) != 0;
    for (int p = 0; p < pixels; ++p) {
      if (counts[p] == 0) continue;
      const int px = x + p;
      BYTE& byte = row[px >> 3];
      byte = set ? (byte | (0x80 >> (px & 7))) : (byte & ~(0x80 >> (px & 7)));
      counts[p] = 0;
    }
    return;
  }
  const Bgr solid = FromColorRef(color);
  for (int p = 0; p < pixels; ++p) {
    const Bgr s = source ? Bgr{source[3 * p], source[3 * p + 1], source[3 * p + 2]} : solid;
    BlendPixel(row + 3 * static_cast<ptrdiff_t>(x + p), s, counts[p], kFullCount);
    counts[p] = 0;
  }
}

void Resolve(int factor, COLORREF color, HIMAGE color_image, HIMAGE coverage, HIMAGE target, HIMAGE clip_mask,
             const RECT& rect, int mask_x, int mask_y) {
  Band band;
  if (!PlaceBand(factor, coverage, target, rect, &band)) return;
  alignas(32) uint8_t counts[kChunk] = {};
  for (int i = band.height - 1; i >= 0; --i) {
    const int y = band.top + i;
    for (int first = 0; first < band.width; first += kChunk) {
      const int pixels = std::min(kChunk, band.width - first);
      for (int k = 3; k >= 0; --k)
        CountCoverageRow(TopDownRow(coverage, band.first_coverage_row + 4 * i + k), first, pixels, counts);
      ApplyClipMask(clip_mask, target, y, band.left + first, pixels, mask_x, mask_y, counts);
      const BYTE* source = color_image ? TopDownRow(color_image, i) + 3 * static_cast<ptrdiff_t>(first) : nullptr;
      BlendCounts(target, y, band.left + first, pixels, color, source, counts);
    }
  }
}

}  // namespace

void ResolveCoverageColor(int factor, COLORREF color, HIMAGE coverage, HIMAGE target, HIMAGE clip_mask,
                          const RECT& rect, int mask_x, int mask_y) {
  const int depth = KIMbpp(target);
  if (depth != 1 && depth != 24) return;
  Resolve(factor, color, 0, coverage, target, clip_mask, rect, mask_x, mask_y);
}

void ResolveCoverageImage(int factor, HIMAGE color_image, HIMAGE coverage, HIMAGE target, HIMAGE clip_mask,
                          const RECT& rect, int mask_x, int mask_y) {
  if (KIMbpp(target) != 24 || KIMbpp(color_image) != 24 || !KIMGetBits(color_image)) return;
  const int64_t width = std::abs(static_cast<int64_t>(rect.right) - rect.left) + 1;
  const int64_t height = std::abs(static_cast<int64_t>(rect.bottom) - rect.top) + 1;
  if (KIMWidth(color_image) < width || KIMHeight(color_image) < height) return;
  Resolve(factor, 0, color_image, coverage, target, clip_mask, rect, mask_x, mask_y);
}

void BlendGlyphCoverage(COLORREF color, BYTE* coverage, BYTE* target, int count) {
  constexpr int kFullGlyph = 64;
  const Bgr s = FromColorRef(color);
  for (int p = 0; p < count; ++p) {
    BlendPixel(target + 3 * static_cast<ptrdiff_t>(p), s, coverage[p], kFullGlyph);
    coverage[p] = 0;
  }
}
