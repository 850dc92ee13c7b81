// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the compositing tests: images filled in the test, pixels addressed from the top.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "platform/win/types.h"

namespace compositing_test {

// Owns an image for the length of a test.
class TestImage {
 public:
  TestImage(int width, int height, int bits) : image_(KIMCreateImage(width, height, bits)) {}
  ~TestImage() { KIMDeleteImage(image_); }
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;

  HIMAGE get() const { return image_; }
  int Width() const { return KIMWidth(image_); }
  int Height() const { return KIMHeight(image_); }
  int BytesPerPixel() const { return KIMbpp(image_) / 8; }

  // The first byte of pixel (x, y), y counted from the top.
  BYTE* At(int x, int y) const {
    return KIMGetBits(image_) + static_cast<size_t>(Height() - 1 - y) * KIMGetScanBytes(image_) +
           static_cast<size_t>(x) * BytesPerPixel();
  }
  // Blue, green, red of a 24-bit pixel.
  std::vector<int> Bgr(int x, int y) const { return {At(x, y)[0], At(x, y)[1], At(x, y)[2]}; }
  void FillBytes(BYTE (*value)(int x, int y, int byte)) {
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        for (int b = 0; b < BytesPerPixel(); ++b) At(x, y)[b] = value(x, y, b);
      }
    }
  }
  void Fill(BYTE value) {
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        for (int b = 0; b < BytesPerPixel(); ++b) At(x, y)[b] = value;
      }
    }
  }
  std::vector<BYTE> Bytes() const {
    const BYTE* bits = KIMGetBits(image_);
    return std::vector<BYTE>(bits, bits + KIMSizeImage(image_));
  }

 private:
  HIMAGE image_;
};

// True when one of the first `count` pixels of the top row of an 8-bit image lies strictly
// between the darkest and the brightest value of that row: the edge was smoothed.
inline bool HasPartialValueInTopRow(const TestImage& image, int count) {
  int low = 255;
  int high = 0;
  for (int x = 0; x < image.Width(); ++x) {
    low = std::min<int>(low, *image.At(x, 0));
    high = std::max<int>(high, *image.At(x, 0));
  }
  for (int x = 0; x < count; ++x) {
    if (*image.At(x, 0) > low && *image.At(x, 0) < high) return true;
  }
  return false;
}

// A byte pattern that differs from pixel to pixel and channel to channel.
inline BYTE Pattern(int x, int y, int byte) { return static_cast<BYTE>(x * 29 + y * 71 + byte * 101 + 7); }

}  // namespace compositing_test
