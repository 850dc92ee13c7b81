// SPDX-License-Identifier: GPL-3.0-or-later
// Loading bytes through any stream reader, reading an image's pixels as 16-bit red, green,
// blue whatever its depth, comparing them with ImageMagick's decoding, and running the
// netpbm and other command-line tools that make the test files.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "kba/formats/codec_contract.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/formats/tests/reference_tools.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/runtime/last_error.h"

struct ReaderResult {
  int32_t code = 0;
  tagKimLoadContext context{};
  int64_t endPosition = 0;

  ReaderResult() = default;
  ReaderResult(const ReaderResult&) = delete;
  ReaderResult& operator=(const ReaderResult&) = delete;
  ~ReaderResult() { KIMDeleteImage(context.image); }
  HIMAGE image() const { return context.image; }
};

constexpr uint32_t kDecodeFlags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_PIXELS;

// Runs `reader` over `bytes` from position `start`.
inline void ReadWith(KimStreamReader reader, const std::string& bytes, ReaderResult& result,
                     uint32_t flags = kDecodeFlags, KimProgressCallback progress = nullptr, void* user = nullptr,
                     int64_t start = 0) {
  MemoryStream stream(bytes);
  stream.set_position(start);
  result.context.flags = flags;
  result.code = reader(stream.stream(), &result.context, progress, user);
  result.endPosition = stream.position();
}

// A pixel as 16-bit red, green, blue, counted from the top-left corner; palette indexes are
// resolved and 8-bit samples widened by 257.
inline std::array<int, 3> PixelRgb16(HIMAGE image, int x, int y_from_top) {
  const int bits = KIMbpp(image);
  const BYTE* row = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y_from_top) * KIMGetScanBytes(image);
  if (bits == 48) {
    const BYTE* p = row + 6 * x;
    return {p[4] | p[5] << 8, p[2] | p[3] << 8, p[0] | p[1] << 8};
  }
  if (bits == 16) {
    const int level = row[2 * x] | row[2 * x + 1] << 8;
    return {level, level, level};
  }
  if (bits >= 24) {
    const BYTE* p = row + x * (bits / 8);
    return {p[2] * 257, p[1] * 257, p[0] * 257};
  }
  int index = row[x * bits / 8];
  if (bits == 1) index = index >> (7 - x % 8) & 1;
  if (bits == 4) index = x % 2 == 0 ? index >> 4 : index & 15;
  const RGBQUAD entry = KimColorTable(KIMGetBitmapInfoHeader(image))[index];
  return {entry.rgbRed * 257, entry.rgbGreen * 257, entry.rgbBlue * 257};
}

// Expects the image's pixels to be ImageMagick's decoding of the file within `tolerance` of
// 16-bit steps; reports the first few differences.
inline void ExpectPixelsLikeImageMagick(HIMAGE image, const std::filesystem::path& file, int tolerance) {
  const std::vector<int> reference = DecodeWithImageMagick(file);
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  ASSERT_EQ(reference.size(), static_cast<size_t>(4 * width * height)) << file;
  int reported = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<int, 3> ours = PixelRgb16(image, x, y);
      for (int c = 0; c < 3; ++c) {
        const int theirs = reference[static_cast<size_t>(4 * (y * width + x) + c)];
        if (std::abs(ours[c] - theirs) > tolerance && reported++ < 3) {
          ADD_FAILURE() << file.filename() << " pixel " << x << "," << y << " channel " << c << ": " << ours[c]
                        << " vs " << theirs;
        }
      }
    }
  }
}

// Runs a shell command line in `folder`; fails the test when it fails.
inline void RunShell(const std::filesystem::path& folder, const std::string& command) {
  const auto run = kelvo::test::RunProgram("/bin/sh", {"-c", command}, {}, folder);
  ASSERT_EQ(run.exit_code, 0) << command << "\n" << run.err;
}

struct RefusalCase {
  const char* name;
  std::string bytes;
  int32_t code;
};

// Expects `reader` to refuse each file with its code (also as the thread's error code), make
// no image and leave the stream where it was.
inline void ExpectRefusals(KimStreamReader reader, std::initializer_list<RefusalCase> cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderResult result;
    ReadWith(reader, c.bytes, result);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.image(), 0u);
    EXPECT_EQ(result.endPosition, 0);
    EXPECT_EQ(KbaGetLastError(), c.code);
  }
}

// Opens the file through the bitmap core's file loader and expects its information front to
// name the format, size and stored depth; answers the loaded image.
inline KimImageRef OpenThroughCore(const std::filesystem::path& file, UINT format_id, int width, int height,
                                   UINT bits_per_pixel) {
  const std::wstring path = file.wstring();
  tagKimFileInfo info{};
  EXPECT_NE(KIMGetInfoFileW(path.c_str(), &info), 0) << file;
  EXPECT_EQ(info.format_id, format_id);
  EXPECT_EQ(info.width, width);
  EXPECT_EQ(info.height, height);
  EXPECT_EQ(info.bits_per_pixel, bits_per_pixel);
  EXPECT_EQ(info.file_size, std::filesystem::file_size(file));
  const HIMAGE image = KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
  EXPECT_NE(image, 0u) << file;
  return KimImageRef(image);
}
