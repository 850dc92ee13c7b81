// SPDX-License-Identifier: GPL-3.0-or-later
// Images that the benchmarks work on.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kba/kim.h"

// A 24-bit gradient with some structure, so conversions, palettes and scaling have real work
// to do.
inline HIMAGE MakeGradientImage(int width, int height) {
  HIMAGE image = KIMCreateImage(width, height, 24);
  auto* bits = static_cast<BYTE*>(KIMGetBits(image));
  const int64_t stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) {
    BYTE* row = bits + y * stride;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<BYTE>(x * 255 / width);
      row[3 * x + 1] = static_cast<BYTE>(y * 255 / height);
      row[3 * x + 2] = static_cast<BYTE>((x ^ y) & 0xFF);
    }
  }
  return image;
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
