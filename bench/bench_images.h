// SPDX-License-Identifier: GPL-3.0-or-later
// Images that the benchmarks work on.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/tie_buffer_types.h"

// The tiled engine's description of packed rows of the type, top row first, at the origin.
inline STIEImageDataBufferEx PackedBuffer(void* pixels, int width, int height, TIEImageBufferType type) {
  STIEImageDataBufferEx buffer;
  buffer.nWidth = width;
  buffer.nHeight = height;
  buffer.eType = type;
  buffer.nStride = width * TIEBytesPerPixel(type);
  buffer.pData = pixels;
  buffer.rcROI = RECT{0, 0, width - 1, height - 1};
  return buffer;
}

// A new 24-bit image whose rows fill(y, row) writes, bottom row first.
template <typename Fill>
HIMAGE MakeImage24(int width, int height, Fill fill) {
  HIMAGE image = KIMCreateImage(width, height, 24);
  auto* bits = static_cast<BYTE*>(KIMGetBits(image));
  const int64_t stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) fill(y, bits + y * stride);
  return image;
}

// A 24-bit gradient with some structure, so conversions, palettes and scaling have real work
// to do.
inline HIMAGE MakeGradientImage(int width, int height) {
  return MakeImage24(width, height, [width, height](int y, BYTE* row) {
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<BYTE>(x * 255 / width);
      row[3 * x + 1] = static_cast<BYTE>(y * 255 / height);
      row[3 * x + 2] = static_cast<BYTE>((x ^ y) & 0xFF);
    }
  });
}

// A photo-like picture as a PPM file: smooth shading, hard-edged shapes and sensor-like grain.
inline void WritePhotoPpm(const std::filesystem::path& path, int width, int height) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  std::vector<char> row(static_cast<size_t>(width) * 3);
  uint32_t noise = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = static_cast<int>(noise >> 28) - 8;
      const double shade = std::sin(x * 0.003 + y * 0.002) * 70 + std::cos(y * 0.01 + x * 0.0007) * 30;
      const bool shape = ((x / 250) + (y / 180)) % 7 == 0;
      const int values[3] = {120 + static_cast<int>(shade) + grain, shape ? 200 + grain : x * 200 / width + grain,
                             90 + y * 120 / height + grain};
      for (int c = 0; c < 3; ++c) row[3 * static_cast<size_t>(x) + c] = static_cast<char>(std::clamp(values[c], 0, 255));
    }
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
}

// A photo-like 24-bit image: smooth light and colour fields of several scales with sensor
// noise, which gives some hundred thousand distinct colours as a photo has.
inline HIMAGE MakePhotoImage(int width, int height) {
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 3.0);
  return MakeImage24(width, height, [&](int y, BYTE* row) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double v = static_cast<double>(y) / height;
      const double light = 0.55 + 0.35 * std::sin(3.1 * u + 1.7 * v) * std::cos(2.3 * v - 0.9 * u);
      const double channel[3] = {light * (170 + 60 * std::sin(9 * u * v)), light * (150 + 80 * std::cos(5 * v)),
                                 light * (120 + 100 * std::sin(7 * u + 2))};
      for (int c = 0; c < 3; ++c) {
        row[3 * x + c] = static_cast<BYTE>(std::clamp(channel[c] + noise(random), 0.0, 255.0));
      }
    }
  });
}

// A white 24-bit picture with black walls every 50 columns, each open at the top or bottom in
// turn: one winding path through most of the picture, a hard case for flood fills.
inline HIMAGE MakeMazeImage(int width, int height) {
  return MakeImage24(width, height, [width, height](int y, BYTE* row) {
    std::fill(row, row + 3 * static_cast<int64_t>(width), BYTE{255});
    for (int x = 49; x < width; x += 50) {
      const bool open_at_bottom = (x / 50) % 2 == 0;
      if ((open_at_bottom && y < 10) || (!open_at_bottom && y >= height - 10)) continue;
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0;
    }
  });
}

// WritePhotoPpm's picture of the size as "photo-<width>x<height>.ppm" in the folder, written on
// the first request for that size.
inline const std::filesystem::path& PhotoPpmFile(const std::filesystem::path& folder, int width, int height) {
  static std::map<std::pair<int, int>, std::filesystem::path> files;
  std::filesystem::path& file = files[{width, height}];
  if (file.empty()) {
    file = folder / ("photo-" + std::to_string(width) + "x" + std::to_string(height) + ".ppm");
    WritePhotoPpm(file, width, height);
  }
  return file;
}
