// SPDX-License-Identifier: GPL-3.0-or-later
// Comparisons of two images: the rectangle where two pictures of one geometry differ, and the
// difference of two photos' colour distributions per quadrant, measured at a common small size.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "kba/image_compare.h"
#include "kba/kim/image_object.h"
#include "kba/kim_fills.h"
#include "kba/kim_icm.h"

namespace {

constexpr int kMaxSide = 256;
constexpr int kBins = 32 * 32 * 32;

// The joint colour histogram of one quadrant: bin (red / 8) x 1024 + (green / 8) x 32 + blue / 8.
using Histogram = uint32_t[kBins];

void CountQuadrant(const QIMAGE& image, int firstRow, int firstColumn, int rows, int columns, Histogram& bins) {
  std::fill(bins, bins + kBins, 0u);
  for (int y = firstRow; y < firstRow + rows; ++y) {
    const BYTE* p = image.bits + static_cast<ptrdiff_t>(y) * image.stride + 3 * firstColumn;
    for (int x = 0; x < columns; ++x, p += 3) ++bins[(p[2] / 8) * 1024 + (p[1] / 8) * 32 + p[0] / 8];
  }
}

// Sums of |a - b| and a + b over the bins, in unsigned 32 bits.
double QuadrantValue(const Histogram& a, const Histogram& b) {
  uint32_t difference = 0, total = 0;
  for (int i = 0; i < kBins; ++i) {
    difference += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    total += a[i] + b[i];
  }
  const double share = static_cast<double>(difference) / total;
  return share * share;
}

// Whether two 8-bit palettes agree in red, green and blue (two missing ones agree).
bool SamePalettes(const RGBQUAD* a, const RGBQUAD* b) {
  if (!a || !b) return !a && !b;
  for (int i = 0; i < 256; ++i) {
    if (a[i].rgbRed != b[i].rgbRed || a[i].rgbGreen != b[i].rgbGreen || a[i].rgbBlue != b[i].rgbBlue) return false;
  }
  return true;
}

bool PixelsDiffer(const BYTE* a, const BYTE* b, int x, int bits) {
  if (bits == 1) return ((a[x >> 3] ^ b[x >> 3]) & (0x80 >> (x & 7))) != 0;
  const int bytes = bits / 8;
  return std::memcmp(a + x * bytes, b + x * bytes, bytes) != 0;
}

// The bounding box of the differing pixels in memory rows; false when none differ.
struct MemoryBox {
  int left = -1, right = -1, firstRow = -1, lastRow = -1;
};

MemoryBox DifferingBox(const QIMAGE& a, const QIMAGE& b) {
  MemoryBox box;
  for (int row = 0; row < a.height; ++row) {
    const BYTE* pa = a.bits + static_cast<ptrdiff_t>(row) * a.stride;
    const BYTE* pb = b.bits + static_cast<ptrdiff_t>(row) * b.stride;
    for (int x = 0; x < a.width; ++x) {
      if (!PixelsDiffer(pa, pb, x, a.bits_per_pixel)) continue;
      if (box.left < 0) {
        box.left = box.right = x;
        box.firstRow = row;
      } else if (x < box.left) {
        box.left = x;
      } else if (x > box.right) {
        box.right = x;
      } else {
        x = box.right;  // nothing inside the known span can widen it
      }
      box.lastRow = row;
    }
  }
  return box;
}

}  // namespace

int16_t KIMCompareImagesSpecial(HIMAGE first, HIMAGE second, RECT* diff) {
  if (!first || !second) return 0;
  RECT unused;
  RECT& out = diff ? *diff : unused;
  out = {-1, -1, -1, -1};
  const QIMAGE a = HIMAGE2QIMAGE(first);
  const QIMAGE b = HIMAGE2QIMAGE(second);
  if (a.width != b.width || a.height != b.height || a.bits_per_pixel != b.bits_per_pixel) return 0;
  const int bits = a.bits_per_pixel;
  const bool scanned = (bits == 1 || bits == 8 || bits == 16 || bits == 24 || bits == 48) && a.bits && b.bits &&
                       (bits != 8 || SamePalettes(a.palette, b.palette));
  if (scanned) {
    const MemoryBox box = DifferingBox(a, b);
    if (box.left >= 0) {
      out = {box.left, a.height - 1 - box.lastRow, box.right, a.height - 1 - box.firstRow};
      return 1;
    }
  }
  if (KimICMProfileChanged(first, second)) {
    out = {0, 0, std::min(1, a.width - 1), std::min(1, a.height - 1)};
    return 1;
  }
  return scanned ? 1 : 0;
}

float CompareImages(HIMAGE first, HIMAGE second) {
  try {
    if (!first || !second || KIMbpp(first) != 24 || KIMbpp(second) != 24) return 1.0f;
    const int width = std::min({KIMWidth(first), KIMWidth(second), kMaxSide});
    const int height = std::min({KIMHeight(first), KIMHeight(second), kMaxSide});
    const KimImageRef a(KIMNewSizeImageEx(first, width, height, 0, nullptr));
    const KimImageRef b(KIMNewSizeImageEx(second, width, height, 0, nullptr));
    // Pictures the resize refuses (a side under 2 pixels) have no quadrants to compare.
    if (!a || !b || width < 2 || height < 2) return 1.0f;
    const QIMAGE qa = HIMAGE2QIMAGE(a.Get()), qb = HIMAGE2QIMAGE(b.Get());
    const std::unique_ptr<Histogram[]> bins(new (std::nothrow) Histogram[2]);
    if (!bins || !qa.bits || !qb.bits) return 1.0f;
    const int rows = height / 2, columns = width / 2;
    double sum = 0;
    for (const int firstRow : {0, rows}) {
      for (const int firstColumn : {0, columns}) {
        CountQuadrant(qa, firstRow, firstColumn, rows, columns, bins[0]);
        CountQuadrant(qb, firstRow, firstColumn, rows, columns, bins[1]);
        sum += QuadrantValue(bins[0], bins[1]);
      }
    }
    return static_cast<float>(std::clamp(sum / 4, 0.0, 1.0));
  } catch (...) {
    return 1.0f;
  }
}
