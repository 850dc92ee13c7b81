// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/fills.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/kim/colour_depth.h"
#include "kba/kim/fast_memory.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

int Red(COLORREF c) { return c & 0xFF; }
int Green(COLORREF c) { return (c >> 8) & 0xFF; }
int Blue(COLORREF c) { return (c >> 16) & 0xFF; }

// The grey value of a colour at full scale 255 (scale 1) or 65535 (scale 257).
int GreyOf(COLORREF c, int scale, int full) {
  const double grey = 0.59 * scale * Green(c) + 0.3 * scale * Red(c) + 0.11 * scale * Blue(c) + 0.5;
  return std::min(static_cast<int>(grey), full);
}

BYTE* RowOf(BYTE* bits, int64_t stride, int height, int picture_row) {
  return bits + stride * (height - 1 - picture_row);
}

// Fills the first memory row with `pixel` (its bytes repeated) and copies it to every row.
void FillRows(HIMAGE image, const BYTE* pixel, int pixel_bytes) {
  BYTE* bits = KIMGetBits(image);
  const int width = KIMWidth(image);
  const int64_t stride = KIMGetScanBytes(image);
  for (int x = 0; x < width; ++x) std::memcpy(bits + static_cast<int64_t>(x) * pixel_bytes, pixel, static_cast<size_t>(pixel_bytes));
  for (int y = 1; y < KIMHeight(image); ++y) KimFastMemCopy(bits + y * stride, bits, static_cast<size_t>(stride));
}

}  // namespace

int KIMFillImageByIndexColor(HIMAGE image, int index) {
  const int bits = KIMbpp(image);
  if (bits < 1 || bits > 8 || !KIMGetBits(image)) return 0;
  const int value = bits == 4 ? (index & 0xF) * 17 : bits == 8 ? index & 0xFF : index == 1 ? 0xFF : 0;
  KimFastMemSet(KIMGetBits(image), value, KIMSizeImage(image));
  return 1;
}

int KIMFillImageByRGBColor(HIMAGE image, COLORREF color) {
  if (!image || !KIMGetBits(image)) return 0;
  switch (KIMbpp(image)) {
    case 24: {
      const BYTE pixel[3] = {static_cast<BYTE>(Blue(color)), static_cast<BYTE>(Green(color)), static_cast<BYTE>(Red(color))};
      FillRows(image, pixel, 3);
      return 1;
    }
    case 48: {
      const uint16_t words[3] = {static_cast<uint16_t>(Blue(color) * 257), static_cast<uint16_t>(Green(color) * 257),
                                 static_cast<uint16_t>(Red(color) * 257)};
      FillRows(image, reinterpret_cast<const BYTE*>(words), 6);
      return 1;
    }
    case 16: {
      const auto grey = static_cast<uint16_t>(GreyOf(color, 257, 65535));
      FillRows(image, reinterpret_cast<const BYTE*>(&grey), 2);
      return 1;
    }
    default: break;
  }
  if (KIMbpp(image) > 8) return 0;
  const int index = KimIsGrey8(image) ? GreyOf(color, 1, 255) : KIMGetNearestColorIndex(image, color);
  return KIMFillImageByIndexColor(image, index);
}

int KIMFillImageByRGBColor2(HIMAGE image, COLORREF color, int x0, int y0, int x1, int y1) {
  const int index = KIMGetNearestColorIndex(image, color);
  KimImageLock object(image, kKimLockWrite);
  if (!object || !object->header || !object->bits) return 0;
  const int bits = object->header->biBitCount;
  if (bits != 8 && bits != 24) return 0;
  const int width = object->header->biWidth;
  const int height = std::abs(object->header->biHeight);
  const int64_t stride = CalcDibScanBytes(width, bits);
  const BYTE pixel[3] = {static_cast<BYTE>(Blue(color)), static_cast<BYTE>(Green(color)), static_cast<BYTE>(Red(color))};
  for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y) {
    BYTE* row = RowOf(object->bits, stride, height, y);
    for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x) {
      if (bits == 8) {
        row[x] = static_cast<BYTE>(index);
      } else {
        std::memcpy(row + 3 * x, pixel, 3);
      }
    }
  }
  return 1;
}

int KIMFillImageByChessBoard(HIMAGE image, int cellWidth, int cellHeight, int offsetX, int offsetY, COLORREF color1,
                             COLORREF color2) {
  KimImageLock object(image, kKimLockWrite);
  if (!object || !object->header || !object->bits || object->header->biBitCount != 24) return 0;
  COLORREF a = cellWidth != 0 ? color1 : color2;
  COLORREF b = color2;
  if (cellHeight == 0) {
    b = a;
  } else if (cellHeight > 0 && cellWidth > 0) {
    if ((offsetY / cellHeight) % 2) std::swap(a, b);
    offsetY %= cellHeight;
    if ((offsetX / cellWidth) % 2) std::swap(a, b);
    offsetX %= cellWidth;
  }
  const int width = object->header->biWidth;
  const int height = std::abs(object->header->biHeight);
  const int64_t stride = CalcDibScanBytes(width, 24);
  int64_t band = static_cast<int64_t>(cellHeight) - offsetY;
  for (int y = 0; y < height; ++y) {
    BYTE* row = RowOf(object->bits, stride, height, y);
    COLORREF current = a, other = b;
    int64_t cell = static_cast<int64_t>(cellWidth) - offsetX;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<BYTE>(Blue(current));
      row[3 * x + 1] = static_cast<BYTE>(Green(current));
      row[3 * x + 2] = static_cast<BYTE>(Red(current));
      if (cell == 1) {
        cell = cellWidth;
        std::swap(current, other);
      } else {
        --cell;
      }
    }
    if (--band == 0) {
      band = cellHeight;
      std::swap(a, b);
    }
  }
  return 1;
}

namespace {

// The colours of an image's pixels for the flood fill: palette entries or 24-bit bytes.
class PixelColours {
 public:
  PixelColours(const tagKimImage& image)
      : bits_(image.bits),
        depth_(image.header->biBitCount),
        width_(image.header->biWidth),
        height_(std::abs(image.header->biHeight)),
        stride_(CalcDibScanBytes(width_, depth_)),
        table_(KimColorTable(image.header)) {}
  int width() const { return width_; }
  int height() const { return height_; }
  // Red, green, blue of pixel (x, y), y from the top.
  void At(int x, int y, int& red, int& green, int& blue) const {
    const BYTE* row = RowOf(bits_, stride_, height_, y);
    if (depth_ == 24) {
      blue = row[3 * x], green = row[3 * x + 1], red = row[3 * x + 2];
      return;
    }
    const int bit = x * depth_;
    const int index = (row[bit / 8] >> (8 - depth_ - bit % 8)) & ((1 << depth_) - 1);
    red = table_[index].rgbRed, green = table_[index].rgbGreen, blue = table_[index].rgbBlue;
  }

 private:
  BYTE* bits_;
  int depth_;
  int width_;
  int height_;
  int64_t stride_;
  const RGBQUAD* table_;
};

class FloodFill {
 public:
  FloodFill(const PixelColours& pixels, const tagKimTransparentKey& key, BYTE* mask, int64_t mask_stride)
      : pixels_(pixels), key_(key), mask_(mask), mask_stride_(mask_stride) {}

  bool Matches(int x, int y) const {
    int r = 0, g = 0, b = 0;
    pixels_.At(x, y, r, g, b);
    const int t = key_.tolerance;
    return std::abs(r - key_.red) <= t && std::abs(g - key_.green) <= t && std::abs(b - key_.blue) <= t;
  }
  bool Marked(int x, int y) const { return (MaskRow(y)[x >> 3] & (0x80 >> (x & 7))) != 0; }
  bool Open(int x, int y) const { return Matches(x, y) && !Marked(x, y); }

  // Fills from the seed; false when the stack cannot grow.
  bool Run(int seed_x, int seed_y) {
    if (!Push(seed_x, seed_y)) return false;
    while (!stack_.empty()) {
      const auto [x, y] = stack_.back();
      stack_.pop_back();
      int left = x, right = x;
      while (left > 0 && Matches(left - 1, y)) --left;
      while (right + 1 < pixels_.width() && Matches(right + 1, y)) ++right;
      Mark(y, left, right);
      for (const int row : {y - 1, y + 1}) {
        if (row < 0 || row >= pixels_.height()) continue;
        if (left < right) {
          if (!ScanRow(row, left, right)) return false;
        } else if (Open(x, row) && !Push(x, row)) {
          return false;
        }
      }
    }
    return true;
  }

 private:
  static constexpr size_t kStackStep = 8000;

  BYTE* MaskRow(int y) const { return mask_ + mask_stride_ * (pixels_.height() - 1 - y); }

  void Mark(int y, int left, int right) {
    BYTE* row = MaskRow(y);
    for (int x = left; x <= right; ++x) row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
  }

  bool Push(int x, int y) {
    if (stack_.size() == stack_.capacity()) {
      try {
        stack_.reserve(stack_.capacity() + kStackStep);
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    stack_.push_back({x, y});
    return true;
  }

  // Pushes the end of every open run of the row that meets columns left..right.
  bool ScanRow(int row, int left, int right) {
    int start = left + 1;
    while (start > 0 && Matches(start - 1, row)) --start;
    for (int c = start; c <= right;) {
      while (c <= right && !Open(c, row)) ++c;
      if (c > right) break;
      int end = c;
      while (end + 1 < pixels_.width() && Matches(end + 1, row)) ++end;
      if (!Push(end, row)) return false;
      c = end + 1;
    }
    return true;
  }

  struct Point {
    int x;
    int y;
  };
  const PixelColours& pixels_;
  const tagKimTransparentKey& key_;
  BYTE* mask_;
  int64_t mask_stride_;
  std::vector<Point> stack_;
};

}  // namespace

HIMAGE KIMFloodFillMask(HIMAGE image, const tagKimTransparentKey* key) {
  if (!key || !image) return 0;
  KimImageLock object(image, kKimLockRead);
  if (!object || !object->header || !object->bits) return 0;
  const int depth = object->header->biBitCount;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return 0;
  const PixelColours pixels(*object.Get());
  // A seed outside the picture reaches nothing.
  if (key->seed_x < 0 || key->seed_y < 0 || key->seed_x >= pixels.width() || key->seed_y >= pixels.height()) return 0;
  KimImageRef mask(KIMCreateImage(pixels.width(), pixels.height(), 1));
  if (!mask || !KIMGetBits(mask.Get())) return 0;
  {
    KimImageLock mask_object(mask.Get(), kKimLockWrite);
    FloodFill fill(pixels, *key, mask_object->bits, CalcDibScanBytes(pixels.width(), 1));
    if (!fill.Open(key->seed_x, key->seed_y) || !fill.Run(key->seed_x, key->seed_y)) return 0;
  }
  return mask.Detach();
}

HIMAGE KIMCreateMaskCombine(HIMAGE first, HIMAGE second, HIMAGE third) {
  for (HIMAGE mask : {first, second, third}) {
    if (mask) return KIMCreateImageFrom(mask, 1);
  }
  return 0;
}

int KIMGetOptimalRect(RECT* rect, HIMAGE image, unsigned background) {
  if (!rect) return 0;
  *rect = RECT{0, 0, 0, 0};
  KimImageLock object(image, kKimLockWrite);
  if (!object || !object->header || !object->bits) return 0;
  const int depth = object->header->biBitCount;
  const int width = object->header->biWidth;
  const int height = std::abs(object->header->biHeight);
  *rect = RECT{0, 0, width - 1, height - 1};
  if (depth != 1 && depth != 4 && depth != 8) return 0;
  const int64_t stride = CalcDibScanBytes(width, depth);
  const unsigned b = background & 0xFF;
  const unsigned value = depth == 1 ? (b == 1 ? 1u : 0u) : depth == 4 ? (b & 0xF) : b;
  const auto is_background = [&](int x, int y) {
    const BYTE* row = RowOf(object->bits, stride, height, y);
    const int bit = x * depth;
    return static_cast<unsigned>((row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)) == value;
  };
  const auto row_clear = [&](int y) {
    for (int x = 0; x < width; ++x) {
      if (!is_background(x, y)) return false;
    }
    return true;
  };
  const auto column_clear = [&](int x) {
    for (int y = 0; y < height; ++y) {
      if (!is_background(x, y)) return false;
    }
    return true;
  };
  while (rect->bottom >= rect->top && row_clear(rect->bottom)) --rect->bottom;
  if (rect->bottom < rect->top) return 1;
  while (row_clear(rect->top)) ++rect->top;
  while (column_clear(rect->right)) --rect->right;
  while (column_clear(rect->left)) ++rect->left;
  return 0;
}
