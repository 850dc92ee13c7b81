// SPDX-License-Identifier: GPL-3.0-or-later
// Building small GIF files block by block (the pixels through the codec's own encoder) and
// loading them through the stream reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/gif_codec.h"
#include "kba/formats/gif_lzw.h"
#include "kba/formats/tests/bmp_test_support.h"
#include "kba/formats/tests/memory_stream.h"

// Bytes in sub-blocks of at most 255 bytes, with the terminator.
inline std::string GifSubBlocks(const std::string& data) {
  std::string out;
  for (size_t done = 0; done < data.size(); done += 255) {
    const std::string piece = data.substr(done, 255);
    out += static_cast<char>(piece.size()) + piece;
  }
  return out + '\0';
}

// The code size byte, data sub-blocks and terminator of pixels given one byte each, rows from
// the top.
inline std::string GifImageData(int code_size, int width, int height, const std::vector<uint8_t>& pixels,
                                bool interlaced = false) {
  MemoryStream target;
  CodecStream stream(*target.stream());
  GifEncodeLZW(stream, code_size, width, height, interlaced, [&](uint8_t* row, int32_t y) {
    std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(y) * width, width, row);
    return true;
  });
  return target.bytes();
}

// A colour table of the given colours (0xRRGGBB).
inline std::string GifTable(const std::vector<uint32_t>& colours) {
  std::string out;
  for (uint32_t colour : colours) {
    out += static_cast<char>(colour >> 16);
    out += static_cast<char>(colour >> 8);
    out += static_cast<char>(colour);
  }
  return out;
}

struct GifBuilder {
  std::string bytes;

  GifBuilder& Header(int width, int height, uint8_t packed, const std::string& version = "GIF89a") {
    bytes += version + U16(static_cast<uint32_t>(width)) + U16(static_cast<uint32_t>(height));
    bytes += static_cast<char>(packed);
    bytes += std::string(2, '\0');
    return *this;
  }
  GifBuilder& Raw(const std::string& more) {
    bytes += more;
    return *this;
  }
  // transparent < 0: none.
  GifBuilder& Control(int disposal, int delay, int transparent = -1) {
    bytes += "\x21\xF9\x04";
    bytes += static_cast<char>((disposal << 2) | (transparent >= 0 ? 1 : 0));
    bytes += U16(static_cast<uint32_t>(delay));
    bytes += static_cast<char>(transparent >= 0 ? transparent : 0);
    bytes += '\0';
    return *this;
  }
  GifBuilder& Comment(const std::string& text) { return Raw("\x21\xFE" + GifSubBlocks(text)); }
  // An application block: the 11-byte identifier and the given sub-blocks (each at most 255
  // bytes), then the terminator.
  GifBuilder& Application(std::string id, const std::vector<std::string>& blocks) {
    id.resize(11, '\0');
    bytes += "\x21\xFF\x0B" + id;
    for (const std::string& block : blocks) bytes += static_cast<char>(block.size()) + block;
    bytes += '\0';
    return *this;
  }
  GifBuilder& Image(int left, int top, int width, int height, uint8_t packed, const std::string& local_table,
                    const std::string& data) {
    bytes += "\x2C" + U16(static_cast<uint32_t>(left)) + U16(static_cast<uint32_t>(top)) +
             U16(static_cast<uint32_t>(width)) + U16(static_cast<uint32_t>(height));
    bytes += static_cast<char>(packed);
    bytes += local_table + data;
    return *this;
  }
  std::string Done() const { return bytes + "\x3B"; }
};

struct GifLoad {
  int32_t code = 0;
  tagKimLoadContext context{};
  int64_t endPosition = 0;
};

constexpr uint32_t kGifAllFlags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS;

inline GifLoad LoadGif(const std::string& bytes, uint32_t flags = kGifAllFlags, int64_t start = 0) {
  MemoryStream stream(bytes);
  stream.set_position(start);
  GifLoad result;
  result.context.flags = flags;
  result.code = KimLoadGIFFromStream(stream.stream(), &result.context, nullptr, nullptr);
  result.endPosition = stream.position();
  return result;
}

// The palette index of a pixel of a 4- or 8-bit image, counted from the top-left corner.
inline int GifIndexAt(HIMAGE image, int x, int y_from_top) {
  const BYTE* row = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y_from_top) * KIMGetScanBytes(image);
  return KIMbpp(image) == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
}
