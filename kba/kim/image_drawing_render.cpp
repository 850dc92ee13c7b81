// SPDX-License-Identifier: GPL-3.0-or-later
// Copying one image into another through an optional 1-bit mask, converting pixels row by row
// between palette, 24- and 48-bit images.
#include <array>
#include <cstdlib>
#include <cstring>

#include "kba/kim/depth_conversion.h"
#include "kba/kim/image_drawing_support.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_drawing.h"

namespace {

// What a row converter needs besides its rows.
struct RowCopy {
  int target_x;
  int source_x;
  int width;
  int source_bits;
  const std::array<BYTE, 256>* translation;
  const RGBQUAD* colors;
};

bool Masked(const BYTE* mask, int x) { return mask && (mask[x >> 3] & (0x80 >> (x & 7))); }

void Store16(BYTE* pixel, int value) {
  pixel[0] = static_cast<BYTE>(value);
  pixel[1] = static_cast<BYTE>(value >> 8);
}

// Blue, green, red of source pixel x at 8 bits a channel (48-bit pixels: their high bytes).
void ReadColor8(const BYTE* row, int x, const RowCopy& copy, BYTE* out) {
  switch (copy.source_bits) {
    case 24: std::memcpy(out, row + 3 * x, 3); return;
    case 48:
      for (int c = 0; c < 3; ++c) out[c] = row[6 * x + 2 * c + 1];
      return;
    default: {
      const RGBQUAD& entry = copy.colors[KimPixelIndex(row, x, copy.source_bits)];
      out[0] = entry.rgbBlue;
      out[1] = entry.rgbGreen;
      out[2] = entry.rgbRed;
    }
  }
}

void ToTrueColor(BYTE* target, const BYTE* source, const BYTE* mask, const RowCopy& copy) {
  for (int i = 0; i < copy.width; ++i) {
    if (Masked(mask, copy.source_x + i)) continue;
    ReadColor8(source, copy.source_x + i, copy, target + 3 * (copy.target_x + i));
  }
}

void ToDeepColor(BYTE* target, const BYTE* source, const BYTE* mask, const RowCopy& copy) {
  for (int i = 0; i < copy.width; ++i) {
    const int x = copy.source_x + i;
    if (Masked(mask, x)) continue;
    BYTE* pixel = target + 6 * (copy.target_x + i);
    if (copy.source_bits == 48) {
      std::memcpy(pixel, source + 6 * x, 6);
      continue;
    }
    BYTE color[3];
    ReadColor8(source, x, copy, color);
    for (int c = 0; c < 3; ++c) Store16(pixel + 2 * c, color[c] * 257);
  }
}

void ToIndexed(BYTE* target, const BYTE* source, const BYTE* mask, const RowCopy& copy) {
  if (copy.source_bits > 8) return;
  for (int i = 0; i < copy.width; ++i) {
    const int x = copy.source_x + i;
    if (Masked(mask, x)) continue;
    target[copy.target_x + i] = (*copy.translation)[KimPixelIndex(source, x, copy.source_bits)];
  }
}

using RowConverter = void (*)(BYTE*, const BYTE*, const BYTE*, const RowCopy&);

bool HasConverter(int source_bits) {
  return source_bits == 1 || source_bits == 4 || source_bits == 8 || source_bits == 24 || source_bits == 48;
}

RowConverter ConverterFor(int target_bits) {
  switch (target_bits) {
    case 8: return ToIndexed;
    case 24: return ToTrueColor;
    case 48: return ToDeepColor;
    default: return nullptr;
  }
}

// The copy region after clipping: rows counted from the top.
struct Region {
  int target_x;
  int target_y;
  int source_x;
  int source_y;
  int width;
  int rows;
};

bool Clip(int x, int y, int source_width, int source_height, int target_width, int target_height, Region& region) {
  if (x >= target_width || y >= target_height) return false;
  region = Region{x, y, 0, 0, source_width, source_height};
  if (x < 0) {
    region.source_x = -x;
    region.target_x = 0;
    region.width = source_width + x;
  }
  if (y < 0) {
    region.source_y = -y;
    region.target_y = 0;
    region.rows = source_height + y;
  }
  region.width = std::min(region.width, target_width - region.target_x);
  region.rows = std::min(region.rows, target_height - region.target_y);
  return region.width >= 1 && region.rows >= 1;
}

bool ValidMask(const tagKimImage* mask, const tagKimImage& source) {
  return mask->header && mask->bits && mask->header->biBitCount == 1 &&
         mask->header->biWidth == source.header->biWidth &&
         std::abs(mask->header->biHeight) == std::abs(source.header->biHeight);
}

bool SameDepthWithoutMask(const tagKimImage& target, const tagKimImage& source, const tagKimImage* mask) {
  const int bits = source.header->biBitCount;
  return !mask && bits == target.header->biBitCount && (bits == 24 || bits == 48);
}

int Render(const tagKimImage& target, const tagKimImage& source, const tagKimImage* mask, int x, int y) {
  const int target_bits = target.header->biBitCount;
  const int source_bits = source.header->biBitCount;
  const RowConverter convert = ConverterFor(target_bits);
  if (!convert || !HasConverter(source_bits)) return 0;
  if (mask && !ValidMask(mask, source)) return 0;
  std::array<BYTE, 256> translation = {};
  if (target_bits == 8 && source_bits <= 8) {
    translation = KimNearestEntries(KimColorTable(target.header), KimPaletteEntries(target),
                                    KimColorTable(source.header), KimPaletteEntries(source));
  }
  Region region{};
  if (!Clip(x, y, source.header->biWidth, std::abs(source.header->biHeight), target.header->biWidth,
            std::abs(target.header->biHeight), region)) {
    return 1;
  }
  const RowCopy copy{region.target_x, region.source_x, region.width, source_bits, &translation,
                     KimColorTable(source.header)};
  const bool whole_rows = SameDepthWithoutMask(target, source, mask);
  const int pixel_bytes = source_bits / 8;
  for (int k = 0; k < region.rows; ++k) {
    BYTE* target_row = KimRowFromTop(target, region.target_y + k);
    const BYTE* source_row = KimRowFromTop(source, region.source_y + k);
    if (whole_rows) {
      std::memmove(target_row + pixel_bytes * region.target_x, source_row + pixel_bytes * region.source_x,
                  static_cast<size_t>(pixel_bytes) * region.width);
      continue;
    }
    convert(target_row, source_row, mask ? KimRowFromTop(*mask, region.source_y + k) : nullptr, copy);
  }
  return 1;
}

}  // namespace

int KIMRenderImageTo(HIMAGE destination, HIMAGE source, HIMAGE mask, int x, int y) {
  try {
    const KimImageLock target(destination, kKimLockWrite);
    const KimImageLock from(source, kKimLockRead);
    if (!target || !from || !target->header || !target->bits || !from->header || !from->bits) return 0;
    const KimImageLock mask_object(mask, kKimLockRead);
    const int result = Render(*target.Get(), *from.Get(), mask_object.Get(), x, y);
    if (result) target->checksum = 0;
    return result;
  } catch (...) {
    return 0;
  }
}
