// SPDX-License-Identifier: GPL-3.0-or-later
// Fills through masks, inversion and the average colour of a rectangle.
#include <algorithm>
#include <cstring>

#include "kba/kim/depth_conversion.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_fills.h"

namespace {

BYTE Red(COLORREF color) { return static_cast<BYTE>(color); }
BYTE Green(COLORREF color) { return static_cast<BYTE>(color >> 8); }
BYTE Blue(COLORREF color) { return static_cast<BYTE>(color >> 16); }

// Whether the mask row selects pixel x.
bool Selected(const BYTE* mask, int mask_bits, int x) {
  return mask_bits == 1 ? (mask[x / 8] & (0x80 >> (x % 8))) != 0 : mask[x] != 0;
}

void Put16(BYTE* at, unsigned value) {
  const uint16_t word = static_cast<uint16_t>(value);
  std::memcpy(at, &word, 2);
}

// Fills one row; false for a pair of depths that has no filler.
bool FillRow(BYTE* row, int bits, const BYTE* mask, int mask_bits, int width, COLORREF color) {
  if (bits == 1) {
    if (mask_bits != 1) return false;
    const int bytes = (width - 1) / 8 + 1;
    for (int i = 0; i < bytes; ++i) row[i] = Red(color) == 1 ? row[i] | mask[i] : row[i] & ~mask[i];
    return true;
  }
  if (bits == 4 && mask_bits != 1) return false;
  for (int x = 0; x < width; ++x) {
    if (!Selected(mask, mask_bits, x)) continue;
    switch (bits) {
      case 4: {
        const int shift = x % 2 == 0 ? 4 : 0;
        row[x / 2] = static_cast<BYTE>((row[x / 2] & ~(0xF << shift)) | ((Red(color) & 0xF) << shift));
        break;
      }
      case 8: row[x] = Red(color); break;
      case 16: Put16(row + 2 * x, Red(color) * 257u); break;
      case 24:
      case 32: {
        BYTE* pixel = row + x * (bits / 8);
        pixel[0] = Blue(color);
        pixel[1] = Green(color);
        pixel[2] = Red(color);
        break;
      }
      case 48:
        Put16(row + 6 * x, Blue(color) * 257u);
        Put16(row + 6 * x + 2, Green(color) * 257u);
        Put16(row + 6 * x + 4, Red(color) * 257u);
        break;
      default: return false;
    }
  }
  return true;
}

struct Sums {
  uint64_t red = 0, green = 0, blue = 0;
  void Add(int r, int g, int b) {
    red += r;
    green += g;
    blue += b;
  }
};

// Adds the colour of pixel x of a row; false for a depth without a sum.
bool AddPixel(const tagKimImage& image, const BYTE* row, int bits, int x, Sums& sums) {
  switch (bits) {
    case 1:
    case 4:
    case 8: {
      const RGBQUAD& entry = KimColorTable(image.header)[KimPixelIndex(row, x, bits)];
      sums.Add(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
      return true;
    }
    case 16: {
      const BYTE grey = row[2 * x + 1];
      sums.Add(grey, grey, grey);
      return true;
    }
    case 24:
    case 32: {
      const BYTE* pixel = row + x * (bits / 8);
      sums.Add(pixel[2], pixel[1], pixel[0]);
      return true;
    }
    case 48: {
      const BYTE* pixel = row + 6 * x;
      sums.Add(pixel[5], pixel[3], pixel[1]);
      return true;
    }
    default: return false;
  }
}

bool Inside(LONG x, LONG y, int width, int height) { return x >= 0 && x < width && y >= 0 && y < height; }

}  // namespace

int KIMImageFillByColor(HIMAGE target, HIMAGE mask, COLORREF color) {
  KimImageLock object(target, kKimLockWrite);
  if (!object || !object->header || !object->bits) return 0;
  KimImageLock mask_object(mask, kKimLockRead);
  if (!mask_object || !mask_object->header || !mask_object->bits) return 0;
  const BITMAPINFOHEADER& header = *object->header;
  const BITMAPINFOHEADER& mask_header = *mask_object->header;
  const int width = header.biWidth, height = std::abs(header.biHeight);
  if (width != mask_header.biWidth || height != std::abs(mask_header.biHeight)) return 0;
  const int mask_bits = mask_header.biBitCount;
  if (mask_bits != 1 && mask_bits != 8) return 0;
  const int64_t stride = CalcDibScanBytes(width, header.biBitCount);
  const int64_t mask_stride = CalcDibScanBytes(width, mask_bits);
  for (int y = 0; y < height; ++y) {
    if (!FillRow(object->bits + static_cast<size_t>(y) * stride, header.biBitCount,
                 mask_object->bits + static_cast<size_t>(y) * mask_stride, mask_bits, width, color)) {
      return 0;
    }
  }
  return 1;
}

int KIMInvert(HIMAGE image) {
  {
    KimImageLock object(image, kKimLockWrite);
    if (!object || !object->header) return 0;
    const int bits = object->header->biBitCount * object->header->biPlanes;
    if (bits >= 2 && bits <= 8) {
      RGBQUAD* table = KimColorTable(object->header);
      const int entries = bits <= 4 ? 16 : 256;
      for (int i = 0; i < entries; ++i) {
        table[i].rgbBlue = static_cast<BYTE>(~table[i].rgbBlue);
        table[i].rgbGreen = static_cast<BYTE>(~table[i].rgbGreen);
        table[i].rgbRed = static_cast<BYTE>(~table[i].rgbRed);
      }
    } else if (object->bits) {
      const size_t bytes = static_cast<size_t>(CalcDibScanBytes(object->header->biWidth, bits)) *
                           std::abs(object->header->biHeight);
      for (size_t i = 0; i < bytes; ++i) object->bits[i] = static_cast<BYTE>(~object->bits[i]);
    }
    if (bits > 8) return 1;
  }
  KIMFillDIBColorTable(image);
  return 1;
}

COLORREF KIMSuckColor(HIMAGE image, RECT* rectangle) {
  constexpr COLORREF kNone = 0xFFFFFFFF;
  KimImageLock object(image, kKimLockRead);
  if (!object || !object->header || !object->bits || !rectangle) return kNone;
  RECT& r = *rectangle;
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
  const int width = object->header->biWidth, height = std::abs(object->header->biHeight);
  if (!Inside(r.left, r.top, width, height) && !Inside(r.right, r.top, width, height) &&
      !Inside(r.left, r.bottom, width, height) && !Inside(r.right, r.bottom, width, height)) {
    return kNone;
  }
  r.left = std::clamp<LONG>(r.left, 0, width - 1);
  r.right = std::clamp<LONG>(r.right, 0, width - 1);
  r.top = std::clamp<LONG>(r.top, 0, height - 1);
  r.bottom = std::clamp<LONG>(r.bottom, 0, height - 1);
  const int bits = object->header->biBitCount;
  const int64_t stride = CalcDibScanBytes(width, bits);
  Sums sums;
  for (LONG y = r.top; y <= r.bottom; ++y) {
    const BYTE* row = object->bits + static_cast<size_t>(height - 1 - y) * stride;
    for (LONG x = r.left; x <= r.right; ++x) {
      if (!AddPixel(*object.Get(), row, bits, x, sums)) return 0;
    }
  }
  const uint64_t count = static_cast<uint64_t>(r.right - r.left + 1) * (r.bottom - r.top + 1);
  return static_cast<COLORREF>(sums.red / count) | static_cast<COLORREF>(sums.green / count) << 8 |
         static_cast<COLORREF>(sums.blue / count) << 16;
}
