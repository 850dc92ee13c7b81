// SPDX-License-Identifier: GPL-3.0-or-later
// The PCX reader: the header, the run-length lines (a byte of 0xC0 or more repeats the next
// byte its low six bits times; runs never pass a line's end), the conversion of a line into
// an image row, and the colour table from the palette block, the header or the default
// colours.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/formats/codec_byte_source.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/pcx_codec.h"
#include "kba/formats/pcx_format.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

const std::array<uint8_t, 48> kPcxDefaultPalette = {
    0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x80, 0x80, 0x00, 0x00, 0x00, 0x80, 0x80,
    0x00, 0x80, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0xC0, 0xC0, 0xC0, 0xFF, 0x00, 0x00, 0x00, 0xFF,
    0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

namespace {

// Width or height from signed minimum and maximum; a negative result takes the maximum as
// unsigned.
int64_t Extent(const uint8_t* minimum, const uint8_t* maximum) {
  const auto low = static_cast<int16_t>(LoadLE16(minimum));
  const int64_t signed_extent = static_cast<int16_t>(LoadLE16(maximum)) - low + 1;
  return signed_extent >= 0 ? signed_extent : int64_t{LoadLE16(maximum)} - low + 1;
}

// Depth, line planes and line kind of the bits and planes; files of other combinations are
// refused.
void DeriveDepth(PcxHeader& header) {
  const int bits = header.bitsPerPlane;
  const int planes = header.planes;
  if (bits == 8) {
    header.depth = planes == 3 ? 24 : 8;
    header.linePlanes = planes == 3 ? 3 : 1;
    header.kind = planes == 3 ? PcxLineKind::kRgb : PcxLineKind::kCopy;
  } else if (bits == 1 && planes == 1) {
    header.depth = 1;
  } else if (bits == 1 && planes >= 2 && planes <= 4) {
    header.depth = planes;
    header.linePlanes = planes;
    header.kind = PcxLineKind::kPlanar;
  } else if (bits == 4 && planes == 1) {
    header.depth = 4;
  } else {
    KimFail(kKbaUnsupported);
  }
}

// One line of `length` bytes; a run that passes the line's end is cut there.
void DecodeLine(CodecByteSource& source, uint8_t* line, int64_t length) {
  int64_t done = 0;
  while (done < length) {
    const uint8_t byte = source.Take();
    if (byte < 0xC0) {
      line[done++] = byte;
      continue;
    }
    const uint8_t value = source.Take();
    const int64_t count = std::min<int64_t>(byte & 0x3F, length - done);
    std::memset(line + done, value, static_cast<size_t>(count));
    done += count;
  }
}

void ConvertLine(const PcxHeader& header, const uint8_t* line, BYTE* row, size_t row_bytes) {
  const int64_t plane = header.bytesPerLine;
  switch (header.kind) {
    case PcxLineKind::kCopy: std::memcpy(row, line, row_bytes); break;
    case PcxLineKind::kRgb:
      for (int64_t x = 0; x < header.width; ++x) {
        row[3 * x] = line[2 * plane + x];
        row[3 * x + 1] = line[plane + x];
        row[3 * x + 2] = line[x];
      }
      break;
    case PcxLineKind::kPlanar:
      std::memset(row, 0, row_bytes);
      for (int64_t x = 0; x < header.width; ++x) {
        int index = 0;
        for (int k = 0; k < header.linePlanes; ++k) index |= (line[k * plane + x / 8] >> (7 - x % 8) & 1) << k;
        row[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? index << 4 : index);
      }
      break;
  }
}

void SetEntries(HIMAGE image, const uint8_t* triples, int entries) {
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < entries; ++i) table[i] = RGBQUAD{triples[3 * i + 2], triples[3 * i + 1], triples[3 * i], 0};
}

// After the lines of an 8-bit file of version 5 or more: the 256 colours of the block, or
// nothing when it is missing or short; the mark byte comes back in `mark`.
bool ReadPaletteBlock(CodecStream& stream, HIMAGE image, int& mark) {
  uint8_t byte = 0;
  mark = -1;
  if (stream.ReadSome(&byte, 1) != 1) return false;
  mark = byte;
  if (byte != kPcxPaletteMark) return false;
  std::vector<uint8_t> block(kPcxPaletteBytes);
  if (stream.ReadSome(block.data(), kPcxPaletteBytes) != kPcxPaletteBytes) return false;
  SetEntries(image, block.data(), 256);
  return true;
}

// The grey ramp first, then the block, the default colours or the header's colours.
bool SetColourTable(CodecStream& stream, const PcxHeader& header, HIMAGE image) {
  const int entries = 1 << std::min(header.depth, 8);
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < entries; ++i) {
    const auto level = static_cast<BYTE>(i * (255 / (entries - 1)));
    table[i] = RGBQUAD{level, level, level, 0};
  }
  bool from_block = false;
  bool header_rule = false;
  if (header.depth == 8 && header.version >= 5) {
    int mark = -1;
    from_block = ReadPaletteBlock(stream, image, mark);
    header_rule = mark >= 0 && mark != kPcxPaletteMark;
  } else if (header.depth > 1 && header.version == 3) {
    SetEntries(image, kPcxDefaultPalette.data(), 16);
  } else if (header.depth > 1) {
    header_rule = true;
  }
  const bool any = std::any_of(header.palette.begin(), header.palette.end(), [](uint8_t b) { return b != 0; });
  if (header_rule && any) SetEntries(image, header.palette.data(), std::min(16, entries));
  KIMFillDIBColorTable(image);
  return from_block;
}

}  // namespace

PcxHeader ParsePcxHeader(const uint8_t* bytes) {
  if (bytes[0] != kPcxManufacturer) KimFail(kKbaNoImageData);
  PcxHeader header;
  header.version = bytes[1];
  header.bitsPerPlane = bytes[3];
  header.width = Extent(bytes + 4, bytes + 8);
  header.height = Extent(bytes + 6, bytes + 10);
  std::memcpy(header.palette.data(), bytes + 16, header.palette.size());
  header.planes = bytes[65];
  header.bytesPerLine = LoadLE16(bytes + 66);
  DeriveDepth(header);
  return header;
}

PcxHeader ReadPcxHeader(CodecStream& stream) {
  uint8_t bytes[kPcxHeaderBytes];
  stream.Read(bytes, sizeof bytes);
  return ParsePcxHeader(bytes);
}

PcxDecoded DecodePcxImage(CodecStream& stream, const PcxHeader& header, KimProgressCallback progress, void* user) {
  const int image_depth = header.depth >= 2 && header.depth <= 4 ? 4 : header.depth;
  const int32_t verdict =
      KimCheckImageLimit(header.width, header.height, image_depth, stream.BytesAfter(stream.Tell()));
  if (verdict != kKbaOk) KimFail(verdict);
  KimImageRef image(KIMCreateImage(static_cast<int>(header.width), static_cast<int>(header.height), image_depth));
  if (!image) KimFail(kKbaOutOfMemory);
  const auto row_bytes = static_cast<size_t>(KIMGetScanBytes(image.Get()));
  // The line buffer also holds a whole image row, so that short lines copy zeros.
  std::vector<uint8_t> line(std::max<size_t>(static_cast<size_t>(header.lineLength()), row_bytes), 0);
  CodecByteSource source(stream);
  for (int64_t y = 0; y < header.height; ++y) {
    if (progress) progress(static_cast<int>(y), static_cast<int>(header.height), user);
    DecodeLine(source, line.data(), header.lineLength());
    BYTE* row = KIMGetBits(image.Get()) + (header.height - 1 - y) * static_cast<int64_t>(row_bytes);
    ConvertLine(header, line.data(), row, row_bytes);
  }
  stream.SeekTo(source.Position());
  PcxDecoded decoded;
  if (image_depth <= 8) decoded.paletteBlock = SetColourTable(stream, header, image.Get());
  decoded.image = image.Detach();
  return decoded;
}

int32_t KimLoadPCXFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t) -> int32_t {
    const uint32_t flags = context->flags;
    *context = tagKimLoadContext{};
    context->flags = flags;
    const PcxHeader header = ReadPcxHeader(source);
    if (flags & KIMLOAD_FORMAT_INFO) {
      context->formatId = kKimFormatPCX;
      context->compression = KIM_COMPRESSION_PCX_RUN_LENGTH;
      context->colourKind = header.depth == 24 ? KIM_COLOUR_RGB : KIM_COLOUR_INDEXED;
    }
    if (flags & KIMLOAD_SIZE) {
      context->width = static_cast<int32_t>(header.width);
      context->height = static_cast<int32_t>(header.height);
      context->bitsPerPixel = header.depth;
    }
    if (flags & (KIMLOAD_PIXELS | KIMLOAD_PREVIEW)) context->image = DecodePcxImage(source, header, progress, user).image;
    return kKbaOk;
  });
}
