// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures for the engine's tests: 24-bit images of random or given pixels, their pixels read
// back, aligned float pictures, and raw files for the reference tools.
#pragma once

#include <kba/kim.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kmo_test {

// Owns one image reference.
struct Image {
  explicit Image(HIMAGE handle = 0) : handle(handle) {}
  ~Image() { KIMDeleteImage(handle); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  HIMAGE handle;
};

// Top-down B, G, R bytes of a 24-bit image, without row padding.
inline std::vector<uint8_t> PixelsOf(HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image), stride = KIMGetScanBytes(image);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  const BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = bits + static_cast<size_t>(height - 1 - y) * stride;
    std::copy(row, row + width * 3, pixels.begin() + static_cast<size_t>(y) * width * 3);
  }
  return pixels;
}

// A 24-bit image of the top-down B, G, R bytes.
inline HIMAGE ImageOf(int width, int height, const std::vector<uint8_t>& pixels) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  const int stride = KIMGetScanBytes(image);
  BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < height; ++y) {
    std::copy(pixels.begin() + static_cast<size_t>(y) * width * 3, pixels.begin() + static_cast<size_t>(y + 1) * width * 3,
              bits + static_cast<size_t>(height - 1 - y) * stride);
  }
  return image;
}

inline std::vector<uint8_t> RandomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (auto& byte : bytes) byte = static_cast<uint8_t>(random() & 0xFF);
  return bytes;
}

// Smooth colour ramps with some noise: pictures whose resampled values differ from pixel to
// pixel without being white noise.
inline std::vector<uint8_t> PhotoLikeBytes(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>((x * 255 / std::max(1, width - 1) + random() % 32) & 0xFF);
      p[1] = static_cast<uint8_t>((y * 255 / std::max(1, height - 1)) ^ (random() % 16));
      p[2] = static_cast<uint8_t>(((x + y) * 7 + random() % 64) & 0xFF);
    }
  }
  return bytes;
}

// A float picture of four floats a pixel on a 16-byte boundary.
struct FloatPicture {
  FloatPicture(int width, int height, float fill = 0)
      : width(width), height(height), data(new(std::align_val_t(16)) float[static_cast<size_t>(width) * height * 4]) {
    std::fill(data.get(), data.get() + size(), fill);
  }
  size_t size() const { return static_cast<size_t>(width) * height * 4; }
  float* at(int x, int y) { return data.get() + (static_cast<size_t>(y) * width + x) * 4; }
  struct AlignedDelete {
    void operator()(float* p) const { ::operator delete[](p, std::align_val_t(16)); }
  };
  int width;
  int height;
  std::unique_ptr<float[], AlignedDelete> data;
};

}  // namespace kmo_test
