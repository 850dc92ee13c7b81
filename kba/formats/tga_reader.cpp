// SPDX-License-Identifier: GPL-3.0-or-later
// The TGA reader in its older forms: the information reader (size, depth, orientation and the
// colour map as the record's palette) and the row-by-row reader. Run-length true-colour lines
// are coded line by line; run-length colour-mapped and grey data run on across lines.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/formats/codec_byte_source.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/older_forms.h"
#include "kba/formats/tga_codec.h"
#include "kba/formats/tga_header.h"
#include "kba/kim/codec_texts.h"
#include "kba/res/resource_ids.h"
#include "platform/win/buffer_copy.h"

namespace {

constexpr int16_t kVariantBottomUp = 0x40;

bool KnownType(uint8_t type) {
  return (type >= kTgaMapped && type <= kTgaGrey) || (type >= kTgaRunLengthMapped && type <= kTgaRunLengthGrey);
}

// The header at the stream's position; a short header or an unknown image type is not TGA.
TgaHeader ReadHeader(CodecStream& stream) {
  uint8_t b[kTgaHeaderBytes];
  if (stream.ReadSome(b, sizeof b) != sizeof b) KimFail(kKbaWrongFormat);
  TgaHeader header;
  header.idLength = b[0];
  header.mapType = b[1];
  header.imageType = b[2];
  header.mapFirst = LoadLE16(b + 3);
  header.mapLength = LoadLE16(b + 5);
  header.mapEntryBits = b[7];
  header.width = LoadLE16(b + 12);
  header.height = LoadLE16(b + 14);
  header.bitsPerPixel = b[16];
  header.descriptor = b[17];
  if (!KnownType(header.imageType)) KimFail(kKbaWrongFormat);
  return header;
}

// A 15- or 16-bit value as blue, green, red, each channel shifted left by 3.
void Expand16(const uint8_t* value, uint8_t* bgr) {
  const uint16_t v = LoadLE16(value);
  bgr[0] = static_cast<uint8_t>((v & 0x1F) << 3);
  bgr[1] = static_cast<uint8_t>((v >> 5 & 0x1F) << 3);
  bgr[2] = static_cast<uint8_t>((v >> 10 & 0x1F) << 3);
}

// The colour map's entries from its first index; entries of 15, 16 or 24 bits are kept below
// 256, others only passed.
void ReadColourMap(CodecStream& stream, const TgaHeader& header, tagKimFileRecord& record) {
  const int entry = header.mapEntryBytes();
  std::vector<uint8_t> map(static_cast<size_t>(header.mapLength) * entry);
  if (stream.ReadSome(map.data(), static_cast<int64_t>(map.size())) != static_cast<int64_t>(map.size())) {
    KimFail(kKbaWrongFormat);
  }
  const int bits = header.mapEntryBits;
  if (bits != 15 && bits != 16 && bits != 24) return;
  for (int i = 0; i < header.mapLength && header.mapFirst + i < 256; ++i) {
    uint8_t bgr[3];
    if (bits == 24) {
      std::memcpy(bgr, map.data() + 3 * i, 3);
    } else {
      Expand16(map.data() + 2 * i, bgr);
    }
    record.palette[header.mapFirst + i] = {bgr[2], bgr[1], bgr[0]};
  }
}

WORD ReadInfo(tagKimFileRecord& record, FILE* file, DWORD offset) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  const int64_t start = file ? offset : stream.Tell();
  stream.SeekTo(start);
  const TgaHeader header = ReadHeader(stream);
  const UINT text = header.runLength() ? IDS_COMPRESSION_PCX_RLE : IDS_COMPRESSION_NONE;
  kp::CopyTerminated(KimGetCodecText(text), record.description, std::size(record.description));
  record.width = header.width;
  record.height = header.height;
  record.bitsPerPixel = static_cast<int16_t>(header.bitsPerPixel > 8 ? 24 : header.bitsPerPixel);
  record.dataSize = KimOlderDataSize(header.width, record.bitsPerPixel, header.height);
  record.variantBits = (header.descriptor & kTgaTopDown) ? 0 : kVariantBottomUp;
  record.palette[0] = {0, 0, 0};
  record.palette[1] = {255, 255, 255};
  stream.Skip(header.idLength);
  if (header.mapType != 0) ReadColourMap(stream, header, record);
  if (header.bitsPerPixel == 1) {
    record.palette[0] = {0, 0, 0};
    record.palette[1] = {255, 255, 255};
  } else if (header.mapType == 0 && header.bitsPerPixel == 8) {
    KimSetGreyPalette(record);
  }
  if (!file) stream.SeekTo(start);
  return KIM_OLD_OK;
}

// Bytes of a pixel in the file: 1 for packed bits (a "pixel" of packets is then a byte), 0
// for depths that are not decoded.
int UnitBytes(int bits_per_pixel) {
  switch (bits_per_pixel) {
    case 1:
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

// Packets: a header byte h gives (h & 0x7F) + 1 units, one value repeated when its top bit is
// set, else that many values.
class PacketReader {
 public:
  PacketReader(CodecByteSource& source, int unit) : source_(source), unit_(unit) {}

  // Fills `count` units. With `cut`, the packet that reaches the end goes no further: the
  // rest of its values are read past.
  void Fill(uint8_t* out, int64_t count, bool cut) {
    for (int64_t done = 0; done < count;) {
      if (remaining_ == 0) Start();
      const int64_t n = std::min(remaining_, count - done);
      for (int64_t i = 0; i < n; ++i) {
        uint8_t* unit = out + (done + i) * unit_;
        if (repeat_) {
          std::memcpy(unit, value_, static_cast<size_t>(unit_));
        } else {
          source_.Take(unit, unit_);
        }
      }
      remaining_ -= n;
      done += n;
    }
    if (!cut) return;
    if (!repeat_) {
      for (int64_t i = 0; i < remaining_ * unit_; ++i) source_.Take();
    }
    remaining_ = 0;
  }

 private:
  void Start() {
    const uint8_t header = source_.Take();
    remaining_ = (header & 0x7F) + 1;
    repeat_ = (header & 0x80) != 0;
    if (repeat_) source_.Take(value_, unit_);
  }

  CodecByteSource& source_;
  int unit_;
  int64_t remaining_ = 0;
  bool repeat_ = false;
  uint8_t value_[4] = {};
};

// A file line as a delivered row: packed bits and indexes unchanged, colours as blue, green,
// red.
void ConvertLine(const uint8_t* line, int bits_per_pixel, int64_t width, BYTE* row) {
  switch (bits_per_pixel) {
    case 1: std::memcpy(row, line, static_cast<size_t>((width + 7) / 8)); break;
    case 8: std::memcpy(row, line, static_cast<size_t>(width)); break;
    case 15:
    case 16:
      for (int64_t x = 0; x < width; ++x) Expand16(line + 2 * x, row + 3 * x);
      break;
    case 24: std::memcpy(row, line, static_cast<size_t>(3 * width)); break;
    default:
      for (int64_t x = 0; x < width; ++x) std::memcpy(row + 3 * x, line + 4 * x, 3);
      break;
  }
}

// Puts the pixels of a delivered row in reverse order.
void Mirror(BYTE* row, int bits_per_pixel, int64_t width) {
  if (bits_per_pixel == 1) {
    std::vector<BYTE> bits(row, row + (width + 7) / 8);
    std::fill(row, row + bits.size(), 0);
    for (int64_t x = 0; x < width; ++x) {
      const int64_t from = width - 1 - x;
      if (bits[static_cast<size_t>(from / 8)] >> (7 - from % 8) & 1) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
    return;
  }
  const int size = bits_per_pixel == 8 ? 1 : 3;
  for (int64_t left = 0, right = width - 1; left < right; ++left, --right) {
    std::swap_ranges(row + left * size, row + (left + 1) * size, row + right * size);
  }
}

WORD LoadRows(tagKimFileRecord& record, FILE* file, DWORD offset, KimRowCallback per_row) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  stream.SeekTo(file ? offset : stream.Tell());
  const TgaHeader header = ReadHeader(stream);
  stream.Skip(header.idLength + (header.mapType != 0 ? int64_t{header.mapLength} * header.mapEntryBytes() : 0));
  record.variantBits = 0;
  const int bits = header.bitsPerPixel;
  const int unit = UnitBytes(bits);
  if (unit == 0) return KIM_OLD_WRONG_FORMAT;
  const bool continuous = header.imageType == kTgaRunLengthMapped || header.imageType == kTgaRunLengthGrey;
  if (continuous && unit != 1) return KIM_OLD_READ_ERROR;
  const int64_t width = header.width;
  const int64_t units = bits == 1 ? (width + 7) / 8 : width;
  std::vector<uint8_t> line(static_cast<size_t>(units * unit));
  const int64_t row_length = std::max<int64_t>(3 * width, KimFileRecordRowLength(header.width, record.bitsPerPixel));
  std::vector<BYTE> row(static_cast<size_t>(row_length), 0);
  CodecByteSource source(stream);
  PacketReader packets(source, unit);
  for (int64_t y = 0; y < header.height; ++y) {
    if (header.runLength()) {
      packets.Fill(line.data(), units, !continuous);
    } else {
      source.Take(line.data(), static_cast<int64_t>(line.size()));
    }
    ConvertLine(line.data(), bits, width, row.data());
    if (header.descriptor & kTgaRightToLeft) Mirror(row.data(), bits, width);
    const auto row_from_top = static_cast<int32_t>((header.descriptor & kTgaTopDown) ? y : header.height - 1 - y);
    if (per_row) per_row();
    if (record.rowSink(&record, row.data(), row_from_top) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
  }
  return KIM_OLD_OK;
}

}  // namespace

WORD KimGetInfoTGA(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimOlderInfo(record, path, KIM_OLD_WRONG_FORMAT, [&](FILE* file) { return ReadInfo(*record, file, offset); });
}

WORD KimLoadTGAFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  if (!record || !record->rowSink) return KIM_OLD_CANNOT_OPEN;
  return KimWithOlderSource(path, "rb", KIM_OLD_CANNOT_OPEN,
                            [&](FILE* file) { return LoadRows(*record, file, offset, per_row); });
}
