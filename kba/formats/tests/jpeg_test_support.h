// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG fixtures for codec tests: photo-like test pictures, files made by the reference encoder
// (cjpeg) in a temporary folder, reference decodings (djpeg), pixel comparison in PSNR, marker
// segments spliced into a file, and loading through the stream reader.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kba/formats/jpeg_codec.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/load_context.h"
#include "tests/support/test_support.h"

namespace jpeg_test {

// Pixels top row first, `components` bytes per pixel (1 grey, 3 red, green, blue, 4 CMYK).
struct RawImage {
  int width = 0;
  int height = 0;
  int components = 0;
  std::string pixels;
};

// A photo-like picture: smooth gradients, sharp-edged shapes and fine texture, so that every
// coding mode has real work to do. Deterministic for a size.
inline RawImage PhotoPicture(int width, int height, int components = 3) {
  RawImage picture{width, height, components, std::string(static_cast<size_t>(width) * height * components, '\0')};
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int grain = static_cast<int>(noise >> 28) - 8;
      const bool block = (x / 37 + y / 29) % 5 == 0;
      const double wave = std::sin(x * 0.021 + y * 0.013) * 90 + std::cos(y * 0.05) * 20;
      const int values[4] = {128 + static_cast<int>(wave) + grain, x * 255 / std::max(width - 1, 1) + grain / 2,
                             block ? 230 : 60 + (y * 120) / std::max(height, 1) + grain,
                             (x * y / 7) % 256};
      for (int c = 0; c < components; ++c) {
        picture.pixels[(static_cast<size_t>(y) * width + x) * components + c] =
            static_cast<char>(std::clamp(values[c], 0, 255));
      }
    }
  }
  return picture;
}

// A binary PGM (grey) or PPM (colour) file of a picture.
inline std::string PnmFile(const RawImage& picture) {
  const std::string magic = picture.components == 1 ? "P5" : "P6";
  return magic + "\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n" +
         picture.pixels;
}

// Reads a binary PGM or PPM file (as djpeg writes them).
inline RawImage ParsePnm(const std::string& bytes) {
  RawImage image;
  size_t at = 0;
  auto next_token = [&]() {
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    const size_t start = at;
    while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
  };
  const std::string magic = next_token();
  image.components = magic == "P5" ? 1 : 3;
  image.width = std::stoi(next_token());
  image.height = std::stoi(next_token());
  next_token();  // maximum value
  image.pixels = bytes.substr(at + 1);
  return image;
}

// Runs a reference tool from the system's binaries; fails the test when it does not succeed.
inline void RunTool(const std::string& tool, const std::vector<std::string>& args) {
  const kelvo::test::RunResult result = kelvo::test::RunProgram("/usr/bin/" + tool, args);
  ASSERT_EQ(result.exit_code, 0) << tool << ": " << result.err;
}

// jpegtran's options for each lossless transform code 0 to 7.
inline const std::vector<std::string> kJpegtranOperations[8] = {{},
                                                                {"-flip", "vertical"},
                                                                {"-flip", "horizontal"},
                                                                {"-rotate", "90"},
                                                                {"-rotate", "180"},
                                                                {"-rotate", "270"},
                                                                {"-transpose"},
                                                                {"-transverse"}};

// Encodes a picture with cjpeg and the given options; answers the file's bytes.
inline std::string Cjpeg(const std::filesystem::path& folder, const RawImage& picture,
                         const std::vector<std::string>& options) {
  const std::filesystem::path input = folder / "cjpeg-input.pnm";
  const std::filesystem::path output = folder / "cjpeg-output.jpg";
  kelvo::test::WriteFileBytes(input, PnmFile(picture));
  std::vector<std::string> args = options;
  args.insert(args.end(), {"-outfile", output.string(), input.string()});
  RunTool("cjpeg", args);
  return kelvo::test::ReadFileBytes(output);
}

// Decodes a file with djpeg at 1/denominator of its size (grey files give grey pixels).
inline RawImage Djpeg(const std::filesystem::path& folder, const std::string& jpeg, int denominator = 1) {
  const std::filesystem::path input = folder / "djpeg-input.jpg";
  const std::filesystem::path output = folder / "djpeg-output.pnm";
  kelvo::test::WriteFileBytes(input, jpeg);
  RunTool("djpeg", {"-pnm", "-scale", "1/" + std::to_string(denominator), "-outfile", output.string(), input.string()});
  return ParsePnm(kelvo::test::ReadFileBytes(output));
}

// The pixels of an image of 8 or 24 bits, top row first, as red, green, blue (or grey through
// the palette's first channel for 8-bit images).
inline RawImage ImagePixels(HIMAGE image) {
  RawImage raw{KIMWidth(image), KIMHeight(image), KIMbpp(image) == 8 ? 1 : 3, {}};
  const int64_t stride = KIMGetScanBytes(image);
  const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int y = 0; y < raw.height; ++y) {
    const BYTE* row = KIMGetBits(image) + (raw.height - 1 - y) * stride;
    for (int x = 0; x < raw.width; ++x) {
      if (raw.components == 1) {
        raw.pixels += static_cast<char>(table[row[x]].rgbRed);
      } else {
        raw.pixels += {static_cast<char>(row[3 * x + 2]), static_cast<char>(row[3 * x + 1]),
                       static_cast<char>(row[3 * x])};
      }
    }
  }
  return raw;
}

// Peak signal-to-noise ratio of two pictures of the same layout in dB (infinity when equal,
// 0 when the layouts differ).
inline double Psnr(const RawImage& a, const RawImage& b) {
  if (a.width != b.width || a.height != b.height || a.components != b.components || a.pixels.size() != b.pixels.size()) {
    return 0;
  }
  double squares = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = static_cast<unsigned char>(a.pixels[i]) - static_cast<unsigned char>(b.pixels[i]);
    squares += d * d;
  }
  if (squares == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.pixels.size()) / squares);
}

// A marker segment: 0xFF, the marker, the big-endian length and the data.
inline std::string Segment(int marker, const std::string& data) {
  const size_t length = data.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)} +
         data;
}

// The file with `segments` placed right after its start-of-image marker.
inline std::string WithSegments(const std::string& jpeg, const std::string& segments) {
  return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

constexpr uint32_t kFullLoad = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS;

// One load through the stream reader (a preview request carries the wanted size); the image
// and the context's records are freed with the object.
struct JpegLoad {
  int32_t code = 0;
  tagKimLoadContext context{};
  int64_t endPosition = 0;

  explicit JpegLoad(const std::string& bytes, uint32_t flags = kFullLoad, int wanted_width = 0, int wanted_height = 0,
                    KimProgressCallback progress = nullptr, void* user = nullptr) {
    MemoryStream stream(bytes);
    context.flags = flags;
    context.width = wanted_width;
    context.height = wanted_height;
    code = KimLoadJPEGFromStream(stream.stream(), &context, progress, user);
    endPosition = stream.position();
  }
  ~JpegLoad() {
    KIMDeleteImage(context.image);
    KimFreeLoadContextData(&context);
  }
  JpegLoad(const JpegLoad&) = delete;
  JpegLoad& operator=(const JpegLoad&) = delete;
};

}  // namespace jpeg_test
