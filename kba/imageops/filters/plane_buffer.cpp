// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/plane_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kba/imageops/filters/plane_swap_rows.h"

namespace {

// The columns of the rectangle's row that lie inside an image `width` wide, as offsets from
// the rectangle's left edge: [first, last).
struct Span {
  int first, last;
};

// For 10 columns from originX -3 in an image 5 wide this gives [3, 8). Using `first` as the lower
// limit of `last` makes a rectangle beside the image an empty span, never a reversed one.
Span InsideColumns(int columns, int originX, int width) {
  const int first = std::clamp(-originX, 0, columns);
  const int last = std::clamp(width - originX, first, columns);
  return {first, last};
}

// Picture rows count from the top but are stored from the bottom: in an image 4 high, y 0 is
// stored row 3.
const uint8_t* ImageRow(HIMAGE image, int y) {
  return KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
}

// Copies `count` pixels of planes lo to hi from the image row to the buffer, or back.
template <int kValueBytes, bool kToImage>
void MovePixels(uint8_t* image, uint8_t* buffer, int count, int lo, int hi) {
  constexpr int kPixel = 3 * kValueBytes;
  // Planes lie within 0 to 2, so a difference of 2 means all three.
  if (hi - lo == 2) {
    // Whole pixels: blue, green, red in the image, red, green, blue in the buffer.
    const uint8_t* from = kToImage ? buffer : image;
    uint8_t* to = kToImage ? image : buffer;
    if constexpr (kValueBytes == 2) {
      SwapOuterSamples16(from, to, static_cast<size_t>(count));
    } else {
      SwapOuterSamples8(from, to, static_cast<size_t>(count));
    }
    return;
  }
  if (!kToImage && kValueBytes == 1 && lo == hi) {
    TakeSample8(image, buffer, static_cast<size_t>(count), 2 - lo);
    return;
  }
  // The image moves on by whole pixels, the buffer only by the values copied. Plane p is sample 2
  // - p of the stored pixel.
  for (int i = 0; i < count; ++i, image += kPixel) {
    for (int p = lo; p <= hi; ++p, buffer += kValueBytes) {
      uint8_t* stored = image + (2 - p) * kValueBytes;
      if constexpr (kToImage) {
        std::memcpy(stored, buffer, kValueBytes);
      } else {
        std::memcpy(buffer, stored, kValueBytes);
      }
    }
  }
}

template <bool kToImage>
void MovePixels(int valueBytes, uint8_t* image, uint8_t* buffer, int count, int lo, int hi) {
  if (valueBytes == 2) {
    MovePixels<2, kToImage>(image, buffer, count, lo, hi);
  } else {
    MovePixels<1, kToImage>(image, buffer, count, lo, hi);
  }
}

}  // namespace

// Nothing is range-checked here; the caller keeps x, y and plane inside the image.
uint8_t* PlaneAt(HIMAGE image, int x, int y, int plane, int valueBytes) {
  BYTE* row = KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  return row + (static_cast<size_t>(x) * 3 + 2 - plane) * valueBytes;
}

int64_t PlaneRowBytes(const KPIRect& r, int lo, int hi, int valueBytes) {
  if (lo < 0 || hi > 2 || lo > hi || r.right < r.left || r.bottom < r.top) return -1;
  const int64_t bytes = (int64_t{r.right} - r.left) * (hi - lo + 1) * valueBytes;
  // Testing the row first bounds it to 31 bits, so its product with the height cannot overflow 64
  // bits. An empty rectangle passes with 0.
  if (bytes > INT32_MAX || bytes * (int64_t{r.bottom} - r.top) > INT32_MAX) return -1;
  return bytes;
}

// `r` gives only the size; the place read comes from the origin. The buffer's rect, lo and hi are
// not set here, yet WritePlaneBuffer relies on them, so the caller records them.
bool FillPlaneBuffer(PlaneBuffer& buffer, HIMAGE image, const KPIRect& r, int lo, int hi, int valueBytes, int originX,
                     int originY) {
  const int64_t rowBytes = PlaneRowBytes(r, lo, hi, valueBytes);
  if (rowBytes < 0) return false;
  const int columns = r.right - r.left, rows = r.bottom - r.top;
  const size_t size = static_cast<size_t>(rowBytes) * static_cast<size_t>(rows);
  if (size > buffer.capacity || !buffer.bytes) {
    // At least one byte is requested, so an empty rectangle also gets a block.
    buffer.bytes.reset(new (std::nothrow) uint8_t[std::max<size_t>(size, 1)]);
    buffer.capacity = buffer.bytes ? size : 0;
    if (!buffer.bytes) return false;
  }
  buffer.rowBytes = static_cast<int32_t>(rowBytes);
  const Span inside = InsideColumns(columns, originX, KIMWidth(image));
  const int64_t sampleBytes = (hi - lo + 1) * valueBytes;
  for (int y = 0; y < rows; ++y) {
    uint8_t* to = buffer.bytes.get() + y * rowBytes;
    const int py = originY + y;
    // A reused block still holds earlier samples, so everything outside the image must be cleared:
    // whole rows here, the left and right margins below.
    if (py < 0 || py >= KIMHeight(image) || inside.first == inside.last) {
      std::memset(to, 0, static_cast<size_t>(rowBytes));
      continue;
    }
    std::memset(to, 0, static_cast<size_t>(inside.first * sampleBytes));
    std::memset(to + inside.last * sampleBytes, 0, static_cast<size_t>((columns - inside.last) * sampleBytes));
    // The cast only suits the shared MovePixels signature; in this direction the image is just
    // read.
    uint8_t* from = const_cast<uint8_t*>(ImageRow(image, py)) + (size_t{3} * (originX + inside.first)) * valueBytes;
    MovePixels<false>(valueBytes, from, to + inside.first * sampleBytes, inside.last - inside.first, lo, hi);
  }
  buffer.filled = true;
  return true;
}

void WritePlaneBuffer(const PlaneBuffer& buffer, HIMAGE image, HIMAGE mask, int valueBytes) {
  const KPIRect& r = buffer.rect;
  const int columns = r.right - r.left;
  const Span inside = InsideColumns(columns, r.left, KIMWidth(image));
  const int64_t sampleBytes = (buffer.hi - buffer.lo + 1) * valueBytes;
  const int pixelBytes = 3 * valueBytes;
  // Rows outside the image are skipped, but the buffer row still counts from r.top: with r.top -2,
  // picture row 0 comes from buffer row 2.
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, KIMHeight(image)); ++y) {
    uint8_t* from = buffer.bytes.get() + (y - r.top) * int64_t{buffer.rowBytes} + inside.first * sampleBytes;
    uint8_t* row = const_cast<uint8_t*>(ImageRow(image, y)) + (size_t{3} * (r.left + inside.first)) * valueBytes;
    if (!mask) {
      MovePixels<true>(valueBytes, row, from, inside.last - inside.first, buffer.lo, buffer.hi);
      continue;
    }
    // Indexed by column of the rectangle: selected[x] belongs to picture column r.left + x.
    const uint8_t* selected = ImageRow(mask, y) + r.left;
    if (valueBytes == 1 && buffer.hi - buffer.lo == 2) {
      SwapOuterSamples8UnderMask(from, row, selected + inside.first, static_cast<size_t>(inside.last - inside.first));
      continue;
    }
    // Runs of selected pixels are stored together; unselected ones keep their value.
    for (int x = inside.first; x < inside.last;) {
      if (!selected[x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < inside.last && selected[end]) ++end;
      // `row` and `from` already stand at inside.first, so only the distance from there is added.
      MovePixels<true>(valueBytes, row + (x - inside.first) * int64_t{pixelBytes},
                       from + (x - inside.first) * sampleBytes, end - x, buffer.lo, buffer.hi);
      x = end;
    }
  }
}
