// SPDX-License-Identifier: GPL-3.0-or-later
// The plane buffers of a filter plug-in, filled from an image and written back into it, at 8
// and 16 bits a sample, on small pictures whose every sample is known.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kba/imageops/filters/plane_buffer.h"
#include "kba/kim.h"
#include "kba/kim_image_ref.h"

namespace {

// Sample s (0 red, 1 green, 2 blue) of picture pixel (x, y) in the pictures below.
uint16_t Sample(int x, int y, int s, int valueBytes) {
  const int value = (7 * y + 3 * x + s + 1) % 251;
  return static_cast<uint16_t>(valueBytes == 2 ? value * 257 : value);
}

// A picture of `width` × `height` at 24 or 48 bits holding Sample at every place.
HIMAGE Picture(int width, int height, int valueBytes) {
  const HIMAGE image = KIMCreateImage(width, height, 24 * valueBytes);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int s = 0; s < 3; ++s) {
        const uint16_t value = Sample(x, y, s, valueBytes);
        std::memcpy(PlaneAt(image, x, y, s, valueBytes), &value, valueBytes);
      }
    }
  }
  return image;
}

uint16_t BufferSample(const PlaneBuffer& buffer, size_t at, int valueBytes) {
  uint16_t value = 0;
  std::memcpy(&value, buffer.bytes.get() + at * valueBytes, valueBytes);
  return value;
}

uint16_t ImageSample(HIMAGE image, int x, int y, int s, int valueBytes) {
  uint16_t value = 0;
  std::memcpy(&value, PlaneAt(image, x, y, s, valueBytes), valueBytes);
  return value;
}

// Every sample of the buffer against the picture: planes lo to hi of rectangle r read from
// (originX, originY) on, 0 outside the picture.
void ExpectFilled(const PlaneBuffer& buffer, const KPIRect& r, int lo, int hi, int valueBytes, int width, int height) {
  size_t at = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      for (int s = lo; s <= hi; ++s, ++at) {
        const bool inside = x >= 0 && x < width && y >= 0 && y < height;
        EXPECT_EQ(inside ? Sample(x, y, s, valueBytes) : 0, BufferSample(buffer, at, valueBytes))
            << x << "," << y << " plane " << s;
      }
    }
  }
}

TEST(PlaneBuffer, RequestsAreFilledPlaneByPlaneWithTheOutsideEmpty) {
  const struct {
    KPIRect rect;  // top, left, bottom, right
    int lo, hi, valueBytes;
    int32_t rowBytes;
  } cases[] = {
      {{0, 0, 2, 10}, 1, 1, 1, 10},   // the green plane of 10 × 2 pixels: one byte each
      {{0, 0, 2, 10}, 1, 1, 2, 20},   // the same at 16 bits, little-endian
      {{0, -3, 2, 4}, 0, 2, 1, 21},   // 3 columns left of the picture: background first
      {{1, 66, 4, 71}, 0, 2, 2, 30},  // past the right and bottom edges, whole pixels
      {{0, 2, 3, 6}, 1, 2, 1, 8},     // two planes
      {{-2, 0, -1, 3}, 0, 2, 1, 9},   // wholly above the picture
      {{0, 0, 3, 70}, 0, 2, 1, 210},  // whole rows, longer than a vector of any unit
      {{0, 0, 3, 70}, 0, 2, 2, 420},
      {{0, 0, 3, 70}, 2, 2, 1, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rowBytes);
    const KimImageRef image(Picture(70, 3, c.valueBytes));
    PlaneBuffer buffer;
    ASSERT_TRUE(FillPlaneBuffer(buffer, image.Get(), c.rect, c.lo, c.hi, c.valueBytes, c.rect.left, c.rect.top));
    EXPECT_EQ(c.rowBytes, buffer.rowBytes);
    ExpectFilled(buffer, c.rect, c.lo, c.hi, c.valueBytes, 70, 3);
  }
}

TEST(PlaneBuffer, RequestsABufferCannotHoldAreRefused) {
  const KimImageRef image(Picture(4, 4, 1));
  PlaneBuffer buffer;
  EXPECT_FALSE(FillPlaneBuffer(buffer, image.Get(), KPIRect{0, 0, 2, 2}, 0, 3, 1, 0, 0)) << "plane 3";
  EXPECT_FALSE(FillPlaneBuffer(buffer, image.Get(), KPIRect{0, 0, 2, 2}, 2, 1, 1, 0, 0)) << "planes turned over";
  EXPECT_FALSE(FillPlaneBuffer(buffer, image.Get(), KPIRect{0, 2, 2, 1}, 0, 2, 1, 0, 0)) << "rectangle turned over";
  EXPECT_FALSE(buffer.filled);
}

// The sample written at buffer place `at`: apart from the picture's samples (below 251).
uint16_t Written(size_t at, int valueBytes) {
  return static_cast<uint16_t>(valueBytes == 2 ? 0xFF00 | (at & 0xFF) : 251 + at % 5);
}

// A buffer of every pixel of the picture and one column left of it, its samples changed,
// written back under a mask that leaves one pixel out: that pixel keeps its samples, its
// neighbours take the buffer's. Two planes, and all three over rows longer than a vector of
// the widest unit.
TEST(PlaneBuffer, WritingBackSkipsUnselectedPixelsAtTheirBufferPlace) {
  const struct {
    int lo, width;
  } cases[] = {{1, 5}, {0, 40}, {0, 150}};
  for (const auto& c : cases) {
    for (const int valueBytes : {1, 2}) {
      SCOPED_TRACE(std::to_string(c.lo) + " " + std::to_string(valueBytes));
      const int planes = 3 - c.lo, columns = c.width + 1;
      const KimImageRef image(Picture(c.width, 2, valueBytes)), mask(KIMCreateImage(c.width, 2, 8));
      std::memset(KIMGetBits(mask.Get()), 0xFF, static_cast<size_t>(KIMGetScanBytes(mask.Get())) * 2);
      KIMGetBits(mask.Get())[KIMGetScanBytes(mask.Get()) + 2] = 0;  // picture pixel (2, 0): the top row is last
      PlaneBuffer buffer;
      buffer.rect = KPIRect{0, -1, 2, c.width};
      buffer.lo = static_cast<int16_t>(c.lo), buffer.hi = 2;
      ASSERT_TRUE(FillPlaneBuffer(buffer, image.Get(), buffer.rect, c.lo, 2, valueBytes, -1, 0));
      const size_t samples = static_cast<size_t>(buffer.rowBytes) * 2 / valueBytes;
      for (size_t i = 0; i < samples; ++i) {
        const uint16_t value = Written(i, valueBytes);
        std::memcpy(buffer.bytes.get() + i * valueBytes, &value, valueBytes);
      }
      WritePlaneBuffer(buffer, image.Get(), mask.Get(), valueBytes);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < c.width; ++x) {
          for (int s = 0; s < 3; ++s) {
            const size_t at = (static_cast<size_t>(y) * columns + x + 1) * planes + (s - c.lo);
            const bool written = s >= c.lo && !(x == 2 && y == 0);
            const uint16_t expected = written ? Written(at, valueBytes) : Sample(x, y, s, valueBytes);
            EXPECT_EQ(expected, ImageSample(image.Get(), x, y, s, valueBytes)) << x << "," << y << " plane " << s;
          }
        }
      }
    }
  }
}

}  // namespace
