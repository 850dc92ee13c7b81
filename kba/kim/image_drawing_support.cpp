// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/image_drawing_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/kim/depth_conversion.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/palette.h"

namespace {

// Puts the rectangle in order and clamps it to the image; false when nothing is left.
bool ClampRect(RECT& rect, int width, int height) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  rect.left = std::clamp<LONG>(rect.left, 0, width - 1);
  rect.right = std::clamp<LONG>(rect.right, 0, width - 1);
  rect.top = std::clamp<LONG>(rect.top, 0, height - 1);
  rect.bottom = std::clamp<LONG>(rect.bottom, 0, height - 1);
  return rect.left <= rect.right && rect.top <= rect.bottom;
}

// The depth code that makes a new image of the object's kind of pixels.
WORD DepthCodeOf(const BITMAPINFOHEADER& header) {
  if (header.biBitCount == 16 && header.biCompression == BI_BITFIELDS) return KIM_DEPTH_RGB565;
  return header.biBitCount;
}

// Copies `count` pixels from column `from` of one row to column `to` of another.
void CopyPixels(BYTE* target, int to, const BYTE* source, int from, int count, int bits) {
  if (bits >= 8) {
    const int bytes = bits / 8;
    std::memcpy(target + to * bytes, source + from * bytes, static_cast<size_t>(count) * bytes);
    return;
  }
  const int per_byte = 8 / bits;
  const int mask = (1 << bits) - 1;
  for (int i = 0; i < count; ++i) {
    const int value = KimPixelIndex(source, from + i, bits);
    const int x = to + i;
    const int shift = (per_byte - 1 - x % per_byte) * bits;
    target[x / per_byte] = static_cast<BYTE>((target[x / per_byte] & ~(mask << shift)) | value << shift);
  }
}

HIMAGE Crop(const tagKimImage& source, const RECT& rect) {
  const int width = rect.right - rect.left + 1;
  const int height = rect.bottom - rect.top + 1;
  KimImageRef crop(KIMCreateImageFast(width, height, DepthCodeOf(*source.header), 0, nullptr));
  const KimImageLock target(crop.Get(), kKimLockWrite);
  if (!target) return 0;
  const int entries = std::min(KimColorTableRoom(source), KimColorTableRoom(*target.Get()));
  if (entries > 0) {
    std::memcpy(KimColorTable(target->header), KimColorTable(source.header), 4 * static_cast<size_t>(entries));
  }
  for (int row = 0; row < height; ++row) {
    CopyPixels(KimRowFromTop(*target.Get(), row), 0, KimRowFromTop(source, rect.top + row), rect.left, width,
               source.header->biBitCount);
  }
  if (entries > 0) KIMFillDIBColorTable(crop.Get());
  return crop.Detach();
}

// The palette index nearest to the colour in the image's colour table.
BYTE NearestIndex(const tagKimImage& object, COLORREF color) {
  const RGBQUAD wanted{GetBValue(color), GetGValue(color), GetRValue(color), 0};
  return KimNearestEntries(KimColorTable(object.header), KimPaletteEntries(object), &wanted, 1)[0];
}

}  // namespace

BYTE* KimRowFromTop(const tagKimImage& object, int row) {
  const int height = std::abs(object.header->biHeight);
  return object.bits + static_cast<int64_t>(height - 1 - row) * CalcDibScanBytes(object.header->biWidth,
                                                                            object.header->biBitCount);
}

int KimPaletteEntries(const tagKimImage& object) {
  const int bits = object.header->biBitCount;
  if (bits > 8) return 0;
  return std::min(bits == 1 ? 2 : bits <= 4 ? 16 : 256, KimColorTableRoom(object));
}

HIMAGE KimCropImage(HIMAGE image, RECT& rect) {
  const KimImageLock object(image, kKimLockRead);
  if (!object || !object->header || !object->bits) return 0;
  if (!ClampRect(rect, object->header->biWidth, std::abs(object->header->biHeight))) return 0;
  return Crop(*object.Get(), rect);
}

bool KimFillImageRect(HIMAGE image, COLORREF color, const RECT& area) {
  const KimImageLock object(image, kKimLockWrite);
  if (!object || !object->header || !object->bits) return false;
  const int bits = object->header->biBitCount;
  if (bits != 8 && bits != 24) return false;
  RECT rect = area;
  if (!ClampRect(rect, object->header->biWidth, std::abs(object->header->biHeight))) return true;
  const BYTE pixel[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
  const BYTE index = bits == 8 ? NearestIndex(*object.Get(), color) : 0;
  for (int row = rect.top; row <= rect.bottom; ++row) {
    BYTE* line = KimRowFromTop(*object.Get(), row);
    for (int x = rect.left; x <= rect.right; ++x) {
      if (bits == 8) {
        line[x] = index;
      } else {
        std::memcpy(line + 3 * x, pixel, 3);
      }
    }
  }
  object->checksum = 0;
  return true;
}

std::array<BYTE, 256> KimNearestEntries(const RGBQUAD* target, int target_count, const RGBQUAD* source,
                                        int source_count) {
  std::array<BYTE, 256> table = {};
  target_count = std::clamp(target_count, 0, 256);
  if (target_count == 0) return table;
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + 4 * static_cast<size_t>(target_count));
  auto* description = reinterpret_cast<LOGPALETTE*>(storage.data());
  description->palVersion = 0x300;
  description->palNumEntries = static_cast<WORD>(target_count);
  PALETTEENTRY* entries = description->palPalEntry;
  for (int i = 0; i < target_count; ++i) {
    entries[i] = PALETTEENTRY{target[i].rgbRed, target[i].rgbGreen, target[i].rgbBlue, 0};
  }
  const HPALETTE palette = CreatePalette(description);
  if (!palette) return table;
  for (int i = 0; i < std::min(source_count, 256); ++i) {
    const UINT index = GetNearestPaletteIndex(palette, RGB(source[i].rgbRed, source[i].rgbGreen, source[i].rgbBlue));
    table[i] = static_cast<BYTE>(index == CLR_INVALID ? 0 : index);
  }
  DeleteObject(palette);
  return table;
}
