// SPDX-License-Identifier: GPL-3.0-or-later
// Building small bitmap files byte by byte, loading them through the stream reader, and
// reading the resulting image's colours.
#pragma once

#include <cstdint>
#include <string>

#include "kba/formats/bmp_codec.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim/image_layout.h"

// Little-endian integers appended to a byte string.
inline std::string U16(uint32_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
inline std::string U32(uint32_t value) { return U16(value & 0xFFFF) + U16(value >> 16); }

// A bitmap file: the headers are made from the fields, `extra` follows the information
// header (palette, masks), `data` is the pixel data.
struct BmpFile {
  uint32_t headerSize = 40;
  int32_t width = 2;
  int32_t height = 2;
  uint16_t bitsPerPixel = 24;
  uint32_t compression = 0;
  uint32_t dataSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t headerMasks[4] = {};  // red, green, blue, alpha of headers of 56 bytes or more
  std::string extra;
  std::string data;

  std::string Bytes() const {
    std::string info;
    if (headerSize == 12) {
      info = U32(12) + U16(static_cast<uint32_t>(width)) + U16(static_cast<uint32_t>(height)) + U16(1) +
             U16(bitsPerPixel);
    } else {
      info = U32(headerSize) + U32(static_cast<uint32_t>(width)) + U32(static_cast<uint32_t>(height)) + U16(1) +
             U16(bitsPerPixel) + U32(compression) + U32(dataSize) + U32(static_cast<uint32_t>(xPelsPerMeter)) +
             U32(static_cast<uint32_t>(yPelsPerMeter)) + U32(0) + U32(0);
      for (int i = 0; i < 4 && info.size() < headerSize; ++i) info += U32(headerMasks[i]);
      info.resize(headerSize, '\0');
    }
    const uint32_t offset = static_cast<uint32_t>(14 + info.size() + extra.size());
    return "BM" + U32(static_cast<uint32_t>(offset + data.size())) + U32(0) + U32(offset) + info + extra + data;
  }
};

// Colour of a pixel as 0xRRGGBB, counted from the top-left corner; the palette resolves
// indexes.
inline uint32_t ColourAt(HIMAGE image, int x, int y_from_top) {
  const int bits = KIMbpp(image);
  const BYTE* row = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y_from_top) * KIMGetScanBytes(image);
  if (bits >= 24) {
    const BYTE* pixel = row + x * (bits / 8);
    return static_cast<uint32_t>(pixel[2]) << 16 | pixel[1] << 8 | pixel[0];
  }
  int index = row[x * bits / 8];
  if (bits == 1) index = index >> (7 - x % 8) & 1;
  if (bits == 4) index = x % 2 == 0 ? index >> 4 : index & 15;
  const RGBQUAD entry = KimColorTable(KIMGetBitmapInfoHeader(image))[index];
  return static_cast<uint32_t>(entry.rgbRed) << 16 | entry.rgbGreen << 8 | entry.rgbBlue;
}

// Loads `bytes` with the given flags; the caller deletes the image.
struct LoadResult {
  int32_t code = 0;
  tagKimLoadContext context{};
  int64_t endPosition = 0;
};
inline LoadResult LoadBmp(const std::string& bytes,
                          uint32_t flags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS,
                          KimProgressCallback progress = nullptr, void* user = nullptr) {
  MemoryStream stream(bytes);
  LoadResult result;
  result.context.flags = flags;
  result.code = KimLoadBMPFromStream(stream.stream(), &result.context, progress, user);
  result.endPosition = stream.position();
  return result;
}
