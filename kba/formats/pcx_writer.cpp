// SPDX-License-Identifier: GPL-3.0-or-later
// The PCX writer: the header of the image's depth, every line coded plane by plane (a run of r
// equal bytes is written as a run of at most 63 and r - 1 bytes, then coded anew from its
// last byte; bytes of 0xC0 or more alone get a run header of one), and for 8-bit images the
// 256-colour block.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/pcx_codec.h"
#include "kba/formats/pcx_format.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

// The format keeps the largest coordinate in 16 bits.
constexpr int64_t kLargestSide = 65535;

struct PcxLayout {
  uint8_t version;
  uint8_t bits;
  uint8_t planes;
  uint16_t bytesPerLine;
};

PcxLayout LayoutOf(int depth, int64_t width, int index_planes) {
  const auto packed = static_cast<uint16_t>((width + 7) / 8);
  switch (depth) {
    case 1: return {2, 1, 1, packed};
    case 4: return {2, 1, static_cast<uint8_t>(index_planes), packed};
    case 8: return {5, 8, 1, static_cast<uint16_t>(width)};
    default: return {5, 8, 3, static_cast<uint16_t>(width)};
  }
}

void WriteHeader(CodecStream& stream, const PcxLayout& layout, HIMAGE image) {
  uint8_t header[kPcxHeaderBytes] = {};
  header[0] = kPcxManufacturer;
  header[1] = layout.version;
  header[2] = 1;
  header[3] = layout.bits;
  StoreLE16(header + 8, static_cast<uint16_t>(KIMWidth(image) - 1));
  StoreLE16(header + 10, static_cast<uint16_t>(KIMHeight(image) - 1));
  const int depth = KIMbpp(image);
  if (depth < 24) {
    const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
    for (int i = 0; i < std::min(16, 1 << depth); ++i) {
      header[16 + 3 * i] = table[i].rgbRed;
      header[17 + 3 * i] = table[i].rgbGreen;
      header[18 + 3 * i] = table[i].rgbBlue;
    }
  }
  header[65] = layout.planes;
  StoreLE16(header + 66, layout.bytesPerLine);
  StoreLE16(header + 68, 1);
  stream.Write(header, sizeof header);
}

// Splits an image row into the planes of one line.
void SplitRow(const BYTE* row, int depth, int64_t width, const PcxLayout& layout, uint8_t* line) {
  const int64_t plane = layout.bytesPerLine;
  switch (depth) {
    case 4:
      std::memset(line, 0, static_cast<size_t>(plane * layout.planes));
      for (int64_t x = 0; x < width; ++x) {
        const int index = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
        for (int k = 0; k < layout.planes; ++k) {
          if (index >> k & 1) line[k * plane + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
      }
      break;
    case 24:
      for (int64_t x = 0; x < width; ++x) {
        line[x] = row[3 * x + 2];
        line[plane + x] = row[3 * x + 1];
        line[2 * plane + x] = row[3 * x];
      }
      break;
    default: std::memcpy(line, row, static_cast<size_t>(plane)); break;
  }
}

void WritePalette(CodecStream& stream, HIMAGE image) {
  uint8_t block[1 + kPcxPaletteBytes] = {kPcxPaletteMark};
  const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < 256; ++i) {
    block[1 + 3 * i] = table[i].rgbRed;
    block[2 + 3 * i] = table[i].rgbGreen;
    block[3 + 3 * i] = table[i].rgbBlue;
  }
  stream.Write(block, sizeof block);
}

}  // namespace

int64_t PcxEncodePlane(const uint8_t* plane, int64_t count, uint8_t* out) {
  int64_t written = 0;
  for (int64_t i = 0; i < count;) {
    int64_t run = 1;
    while (i + run < count && plane[i + run] == plane[i]) ++run;
    if (run >= 2) {
      const int64_t n = std::min<int64_t>(run - 1, 63);
      out[written++] = static_cast<uint8_t>(0xC0 | n);
      out[written++] = plane[i];
      i += n;
      continue;
    }
    if (plane[i] >= 0xC0) out[written++] = 0xC1;
    out[written++] = plane[i++];
  }
  return written;
}

void WritePcxImage(CodecStream& stream, HIMAGE image, int index_planes, KimProgressCallback progress, void* user) {
  const int depth = KIMbpp(image);
  const int64_t width = KIMWidth(image);
  const int64_t height = KIMHeight(image);
  if (depth != 1 && depth != 4 && depth != 8 && depth != 24) KimFail(kKbaUnsupported);
  if (width > kLargestSide || height > kLargestSide) KimFail(kKbaUnsupported);
  const PcxLayout layout = LayoutOf(depth, width, index_planes);
  WriteHeader(stream, layout, image);
  const int64_t plane = layout.bytesPerLine;
  std::vector<uint8_t> line(static_cast<size_t>(plane * layout.planes));
  std::vector<uint8_t> coded(static_cast<size_t>(2 * plane));
  const int64_t stride = KIMGetScanBytes(image);
  for (int64_t y = 0; y < height; ++y) {
    if (progress) progress(static_cast<int>(y), static_cast<int>(height), user);
    SplitRow(KIMGetBits(image) + (height - 1 - y) * stride, depth, width, layout, line.data());
    for (int k = 0; k < layout.planes; ++k) {
      stream.Write(coded.data(), PcxEncodePlane(line.data() + k * plane, plane, coded.data()));
    }
  }
  if (depth == 8) WritePalette(stream, image);
}

int32_t KimSavePCXToStream(tagSTREAMCB* stream, HIMAGE image, KimProgressCallback progress, void* user) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !KIMGetBits(image)) return kKbaBadArgument;
    CodecStream target(*stream);
    WritePcxImage(target, image, 4, progress, user);
    return kKbaOk;
  });
}
