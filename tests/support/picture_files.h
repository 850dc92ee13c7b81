// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures exchanged with the reference tools as binary PPM (24 bits) and PGM (8 bits): written
// from images and read back into new images, top row first in the files.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "tests/support/test_support.h"

namespace imageops_test {

inline BYTE* Row(HIMAGE image, int picture_row) {
  return KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - picture_row) * KIMGetScanBytes(image);
}

// The bytes of pixel (x, y), y from the top.
inline BYTE* PixelAt(HIMAGE image, int x, int y) { return Row(image, y) + x * (KIMbpp(image) / 8); }

// The pixel bytes of every row, without the padding at the rows' ends.
inline std::vector<BYTE> PixelBytes(HIMAGE image) {
  std::vector<BYTE> bytes;
  const int rowBytes = KIMWidth(image) * KIMbpp(image) / 8;
  for (int y = 0; y < KIMHeight(image); ++y) bytes.insert(bytes.end(), Row(image, y), Row(image, y) + rowBytes);
  return bytes;
}

// Channel c (0 red, 1 green, 2 blue for 24 bits; 0 for 8 bits) of pixel (x, y), y from the top.
inline int Sample(HIMAGE image, int x, int y, int c) {
  return KIMbpp(image) == 8 ? Row(image, y)[x] : Row(image, y)[3 * x + 2 - c];
}

// Sample c of pixel (x, y), y counted in stored rows, for 8- and 16-bit samples alike.
inline int StoredSample(HIMAGE image, int x, int y, int c) {
  const int channels = KIMbpp(image) % 3 == 0 ? 3 : 1;
  const BYTE* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
  if (KIMbpp(image) >= 16 && KIMbpp(image) != 24) return reinterpret_cast<const uint16_t*>(row)[x * channels + c];
  return row[x * channels + c];
}

// Channel c's mean over the points `used` (the pixel itself first, all inside the picture): the
// sum over the count, truncated; under a mask weighted by value / 255 and rounded to nearest
// even, a pixel under 0 keeping its value.
inline int MeanOfPoints(HIMAGE source, HIMAGE mask, const std::vector<std::pair<int, int>>& used, int c) {
  const auto [x, y] = used.front();
  if (!mask) {
    long long sum = 0;
    for (const auto& [px, py] : used) sum += StoredSample(source, px, py, c);
    return static_cast<int>(sum / static_cast<long long>(used.size()));
  }
  if (StoredSample(mask, x, y, 0) == 0) return StoredSample(source, x, y, c);
  double sum = 0, weights = 0;
  for (const auto& [px, py] : used) {
    const double w = StoredSample(mask, px, py, 0) / 255.0;
    sum += w * StoredSample(source, px, py, c);
    weights += w;
  }
  return static_cast<int>(std::nearbyint(sum / weights));
}

// A picture of random bytes (8 bits: with the grey ramp), the same for the same seed.
inline HIMAGE RandomPicture(int width, int height, int bits, unsigned seed) {
  const HIMAGE image = KIMCreateImage(width, height, bits);
  if (bits == 8) KimInitAlphaPalette(image);
  std::mt19937 random(seed);
  for (DWORD i = 0; i < KIMSizeImage(image); ++i) KIMGetBits(image)[i] = static_cast<BYTE>(random());
  return image;
}

// A new image with the pixels (and row padding) of `image`, without its other fields.
inline HIMAGE CopyPixels(HIMAGE image) {
  const HIMAGE copy = KIMCreateImage(KIMWidth(image), KIMHeight(image), KIMbpp(image));
  std::memcpy(KIMGetBits(copy), KIMGetBits(image), KIMSizeImage(image));
  return copy;
}

inline void WritePicture(HIMAGE image, const std::filesystem::path& path) {
  const int channels = KIMbpp(image) == 8 ? 1 : 3;
  std::string bytes = (channels == 1 ? "P5\n" : "P6\n") + std::to_string(KIMWidth(image)) + " " +
                      std::to_string(KIMHeight(image)) + "\n255\n";
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) {
      for (int c = 0; c < channels; ++c) bytes += static_cast<char>(Sample(image, x, y, c));
    }
  }
  kelvo::test::WriteFileBytes(path, bytes);
}

// A new 24- or 8-bit image (grey ramp) of a PPM or PGM file, or 0.
inline HIMAGE ReadPicture(const std::filesystem::path& path) {
  const std::string bytes = kelvo::test::ReadFileBytes(path);
  std::istringstream header(bytes);
  // Header words, skipping comment lines.
  const auto word = [&header]() {
    std::string w;
    while (header >> w && w[0] == '#') std::getline(header, w);
    return w;
  };
  const std::string magic = word();
  const int width = std::atoi(word().c_str());
  const int height = std::atoi(word().c_str());
  const int maximum = std::atoi(word().c_str());
  const int channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
  if (!channels || maximum != 255 || width <= 0 || height <= 0) return 0;
  const size_t size = static_cast<size_t>(width) * height * channels;
  if (bytes.size() < size) return 0;
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data() + bytes.size() - size);
  const HIMAGE image = KIMCreateImage(width, height, channels * 8);
  if (channels == 1) KimInitAlphaPalette(image);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        Row(image, y)[channels * x + (channels == 3 ? 2 - c : 0)] = data[(static_cast<size_t>(y) * width + x) * channels + c];
      }
    }
  }
  return image;
}

// Runs a reference tool; a missing tool fails the test.
inline void RunTool(const std::vector<std::string>& arguments) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", arguments);
  ASSERT_EQ(run.exit_code, 0) << arguments[0] << " failed: " << run.err;
}

// libvips' float result of `operation` (its arguments after the input file), rounded to the
// nearest level: a new 8- or 24-bit image, or 0. Files go into `dir`.
inline HIMAGE VipsRounded(const std::filesystem::path& dir, const std::string& operation,
                          const std::filesystem::path& input, std::vector<std::string> arguments) {
  const auto sums = dir / "sums.v", rounded = dir / "rounded.v", out = dir / "rounded.ppm";
  std::vector<std::string> command{"vips", operation, input.string(), sums.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  RunTool(command);
  RunTool({"vips", "round", sums.string(), rounded.string(), "rint"});
  RunTool({"vips", "cast", rounded.string(), out.string(), "uchar"});
  return ReadPicture(out);
}

// The PngSuite logo as a 24-bit image (the caller asks for the corpora first).
inline HIMAGE CorpusPicture(const std::filesystem::path& dir) {
  const auto corpora = kelvo::test::CorporaDir();
  RunTool({"convert", (corpora / "pngsuite" / "PngSuite.png").string(), "-alpha", "off", "-depth", "8",
           (dir / "logo.ppm").string()});
  return ReadPicture(dir / "logo.ppm");
}

// A smooth 24-bit picture: blue rises along the rows, green down the columns, red in soft
// waves, so that tools with other sampling conventions differ from ours only a little.
inline HIMAGE SmoothPicture(int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* p = Row(image, y) + 3 * x;
      p[0] = static_cast<BYTE>(x * 255 / width);
      p[1] = static_cast<BYTE>(y * 255 / height);
      p[2] = static_cast<BYTE>(128 + 100 * std::sin((x + y) * 0.05));
    }
  }
  return image;
}

// Largest and mean absolute difference of two images of one size and depth, leaving out a
// border of `margin` pixels.
struct Difference {
  int largest = 0;
  double mean = 0;
};

inline Difference Compare(HIMAGE a, HIMAGE b, int margin) {
  Difference d;
  int64_t total = 0, count = 0;
  const int channels = KIMbpp(a) == 8 ? 1 : 3;
  for (int y = margin; y < KIMHeight(a) - margin; ++y) {
    for (int x = margin; x < KIMWidth(a) - margin; ++x) {
      for (int c = 0; c < channels; ++c) {
        const int e = std::abs(Sample(a, x, y, c) - Sample(b, x, y, c));
        d.largest = std::max(d.largest, e);
        total += e;
        ++count;
      }
    }
  }
  d.mean = count ? static_cast<double>(total) / count : 0;
  return d;
}

// The progress reports heard (done, total) and the answer given to each.
struct ProgressLog {
  std::vector<std::array<int, 2>> calls;
  int answer = 0;
};

inline int RecordProgress(int done, int total, void* log) {
  auto* progress = static_cast<ProgressLog*>(log);
  progress->calls.push_back({done, total});
  return progress->answer;
}

}  // namespace imageops_test
