// SPDX-License-Identifier: GPL-3.0-or-later
// One ink plate of an image as a grey image.
#include <algorithm>
#include <vector>

#include "kba/kim/extended_data.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_fills.h"

namespace {

constexpr int kCyan = 2, kMagenta = 3, kYellow = 4;

BYTE PlateValue(int red, int green, int blue, int plate, int positive) {
  const int c = 255 - red, m = 255 - green, y = 255 - blue;
  const int k = std::min({c, m, y});
  const int value = plate == kCyan ? c - k : plate == kMagenta ? m - k : plate == kYellow ? y - k : k;
  return static_cast<BYTE>(positive ? value : 255 - value);
}

// Plate values of each palette entry; entries beyond the source's table count as white.
std::vector<BYTE> PaletteTable(BITMAPINFOHEADER* header, int plate, int positive) {
  const int bits = header->biBitCount;
  const int entries = header->biClrUsed ? static_cast<int>(header->biClrUsed) : 1 << bits;
  std::vector<BYTE> table(256, PlateValue(255, 255, 255, plate, positive));
  const RGBQUAD* colours = KimColorTable(header);
  for (int i = 0; i < std::min(entries, 256); ++i) {
    table[i] = PlateValue(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue, plate, positive);
  }
  return table;
}

void SeparateRows(const tagKimImage& source, tagKimImage& target, int plate, int positive) {
  const int bits = source.header->biBitCount;
  const int width = source.header->biWidth, height = std::abs(source.header->biHeight);
  const int64_t in_stride = CalcDibScanBytes(width, bits), out_stride = CalcDibScanBytes(width, 8);
  if (bits == 8) {
    // Every byte of the pixel data, padding included, goes through the table.
    const std::vector<BYTE> table = PaletteTable(source.header, plate, positive);
    for (int64_t i = 0; i < in_stride * height; ++i) target.bits[i] = table[source.bits[i]];
    return;
  }
  if (bits != 1 && bits != 4 && bits != 24) return;
  const std::vector<BYTE> table = bits == 24 ? std::vector<BYTE>() : PaletteTable(source.header, plate, positive);
  for (int y = 0; y < height; ++y) {
    const BYTE* in = source.bits + y * in_stride;
    BYTE* out = target.bits + y * out_stride;
    for (int x = 0; x < width; ++x) {
      if (bits == 24) {
        out[x] = PlateValue(in[3 * x + 2], in[3 * x + 1], in[3 * x], plate, positive);
      } else {
        const int index = bits == 1 ? (in[x / 8] >> (7 - x % 8)) & 1 : x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0xF;
        out[x] = table[index];
      }
    }
  }
}

}  // namespace

HIMAGE KIMCreateImageSeparateColor(HIMAGE source, int plate, int positive) {
  if (!KIMGetBitmapInfoHeader(source)) return 0;
  KimImageRef result(KIMCreateImageFast(KIMWidth(source), KIMHeight(source), 8, 1, nullptr));
  if (!result) return 0;
  for (int i = 0; i < 256; ++i) {
    if (!KIMSetColorToPalette(result.Get(), static_cast<WORD>(i), static_cast<COLORREF>(i * 0x010101))) return 0;
  }
  {
    KimImageLock target(result.Get(), kKimLockWrite);
    KimImageLock from(source, kKimLockRead);
    if (!target || !from || !from->bits || !target->bits) return 0;
    SeparateRows(*from.Get(), *target.Get(), plate, positive);
  }
  KIMFillDIBColorTable(result.Get());
  KimTransferExtendedData(source, result.Get());
  return result.Detach();
}
