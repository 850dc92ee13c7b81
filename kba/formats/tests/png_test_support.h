// SPDX-License-Identifier: GPL-3.0-or-later
// Building PNG files chunk by chunk, loading them through the stream reader, and reading the
// colours and alpha values of the resulting images.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kba/formats/png_codec.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_png.h"
#include "kba/metadata/xmp_packet.h"

inline std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

inline const std::string kPngFileSignature("\x89PNG\r\n\x1A\n", 8);

// One chunk with its length and CRC.
inline std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  const uint32_t crc = ~PngCrc32(0xFFFFFFFF, reinterpret_cast<const uint8_t*>(typed.data()), typed.size());
  return BigEndian32(static_cast<uint32_t>(data.size())) + typed + BigEndian32(crc);
}

inline std::string IhdrChunk(uint32_t width, uint32_t height, int bit_depth, int colour_type, int interlace = 0) {
  return PngChunk("IHDR", BigEndian32(width) + BigEndian32(height) + static_cast<char>(bit_depth) +
                              static_cast<char>(colour_type) + std::string(2, '\0') + static_cast<char>(interlace));
}

// An IDAT chunk holding the rows (each already led by its filter byte), deflated.
inline std::string IdatChunk(const std::string& filtered_rows) {
  uLongf size = compressBound(static_cast<uLong>(filtered_rows.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(filtered_rows.data()),
           static_cast<uLong>(filtered_rows.size()));
  packed.resize(size);
  return PngChunk("IDAT", packed);
}

// A file of `rows` (unfiltered, each row's bytes) with the chunks in `before` between IHDR and
// IDAT and those in `after` between IDAT and IEND.
inline std::string PngFile(const std::string& ihdr, const std::vector<std::string>& rows,
                           const std::string& before = {}, const std::string& after = {}) {
  std::string filtered;
  for (const std::string& row : rows) filtered += '\0' + row;
  return kPngFileSignature + ihdr + before + IdatChunk(filtered) + after + PngChunk("IEND", "");
}

inline std::string ItxtXmpChunk(const std::string& packet, const std::string& keyword = "XML:com.adobe.xmp") {
  return PngChunk("iTXt", keyword + std::string(5, '\0') + packet);
}

// Gives the image a copy of the packet as its XMP data.
inline void AttachXmp(HIMAGE image, const std::string& packet) {
  KimImageLock object(image, kKimLockWrite);
  delete object->xmp_data;
  object->xmp_data = CXMPPacket::Create(reinterpret_cast<const BYTE*>(packet.data()), int32_t(packet.size())).release();
}

// The whole chunks of a file (length, type, data and CRC as stored), in order.
inline std::vector<std::string> RawPngChunks(const std::string& file) {
  std::vector<std::string> chunks;
  for (size_t at = 8; at + 12 <= file.size();) {
    const auto* b = reinterpret_cast<const unsigned char*>(file.data() + at);
    const size_t length = static_cast<size_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
    chunks.push_back(file.substr(at, 12 + length));
    at += 12 + length;
  }
  return chunks;
}

inline std::string ChunkType(const std::string& chunk) { return chunk.substr(4, 4); }
inline std::string ChunkBody(const std::string& chunk) { return chunk.substr(8, chunk.size() - 12); }

struct PngLoad {
  int32_t code = 0;
  tagKimLoadContext context{};
  int64_t endPosition = 0;

  PngLoad() = default;
  PngLoad(const PngLoad&) = delete;
  PngLoad& operator=(const PngLoad&) = delete;
  ~PngLoad() {
    KIMDeleteImage(context.image);
    delete context.xmp;
  }
  HIMAGE image() const { return context.image; }
};

constexpr uint32_t kPngPixelFlags = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS;

inline void LoadPng(const std::string& bytes, uint32_t flags, PngLoad& load, KimProgressCallback progress = nullptr,
                    void* user = nullptr) {
  MemoryStream stream(bytes);
  load.context.flags = flags;
  load.code = KimLoadPNGFromStream(stream.stream(), &load.context, progress, user);
  load.endPosition = stream.position();
}

inline const BYTE* RowFromTop(HIMAGE image, int y) {
  return KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
}

// The palette index of a pixel of a 1-, 4- or 8-bit image.
inline int PixelIndex(HIMAGE image, int x, int y) {
  const int bits = KIMbpp(image);
  const BYTE* row = RowFromTop(image, y);
  if (bits == 1) return row[x / 8] >> (7 - x % 8) & 1;
  if (bits == 4) return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
  return row[x];
}

// Red, green and blue of a pixel counted from the top-left corner, at the image's sample size
// (16 bits for 16- and 48-bit images); the colour table resolves indexes.
inline std::array<int, 3> PixelRgb(HIMAGE image, int x, int y) {
  const int bits = KIMbpp(image);
  const BYTE* row = RowFromTop(image, y);
  if (bits == 16) {
    const int grey = row[2 * x] | row[2 * x + 1] << 8;
    return {grey, grey, grey};
  }
  if (bits == 48) {
    const BYTE* p = row + 6 * x;
    return {p[4] | p[5] << 8, p[2] | p[3] << 8, p[0] | p[1] << 8};
  }
  if (bits >= 24) {
    const BYTE* p = row + x * (bits / 8);
    return {p[2], p[1], p[0]};
  }
  const RGBQUAD entry = KimColorTable(KIMGetBitmapInfoHeader(image))[PixelIndex(image, x, y)];
  return {entry.rgbRed, entry.rgbGreen, entry.rgbBlue};
}

// The value of an 8- or 16-bit mask at a pixel.
inline int MaskValue(HIMAGE mask, int x, int y) {
  const BYTE* row = RowFromTop(mask, y);
  return KIMbpp(mask) == 16 ? row[2 * x] | row[2 * x + 1] << 8 : row[x];
}
