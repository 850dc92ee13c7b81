// SPDX-License-Identifier: GPL-3.0-or-later
// The TGA writer by path: uncompressed lines from the top; 1-bit records as packed grey
// lines, records of 2 to 8 bits as one index byte a pixel with a 256-entry colour map, all
// others as blue, green, red.
#include <cstring>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/older_forms.h"
#include "kba/formats/tga_codec.h"
#include "kba/formats/tga_header.h"

namespace {

// The format stores sides in 16 bits.
constexpr int32_t kLargestSide = 65535;

void WriteHeader(CodecStream& stream, const tagKimFileRecord& record) {
  uint8_t header[kTgaHeaderBytes] = {};
  const int bits = record.bitsPerPixel;
  if (bits == 1) {
    header[2] = kTgaGrey;
    header[16] = 1;
  } else if (bits <= 8) {
    header[1] = 1;
    header[2] = kTgaMapped;
    StoreLE16(header + 5, 256);
    header[7] = 24;
    header[16] = 8;
  } else {
    header[2] = kTgaTrueColour;
    header[16] = 24;
  }
  StoreLE16(header + 12, static_cast<uint16_t>(record.width));
  StoreLE16(header + 14, static_cast<uint16_t>(record.height));
  header[17] = kTgaTopDown;
  stream.Write(header, sizeof header);
  if (bits == 1 || bits > 8) return;
  uint8_t map[3 * 256];
  for (int i = 0; i < 256; ++i) {
    map[3 * i] = record.palette[i].blue;
    map[3 * i + 1] = record.palette[i].green;
    map[3 * i + 2] = record.palette[i].red;
  }
  stream.Write(map, sizeof map);
}

// A record row (the layout of its image depth) as a file line; answers its length.
int64_t MakeLine(const BYTE* row, const tagKimFileRecord& record, uint8_t* line) {
  const int64_t width = record.width;
  switch (KimFileRecordImageDepth(record.bitsPerPixel)) {
    case 1: std::memcpy(line, row, static_cast<size_t>((width + 7) / 8)); return (width + 7) / 8;
    case 4:
      for (int64_t x = 0; x < width; ++x) line[x] = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
      return width;
    case 8: std::memcpy(line, row, static_cast<size_t>(width)); return width;
    case 24: std::memcpy(line, row, static_cast<size_t>(3 * width)); return 3 * width;
    default:
      for (int64_t x = 0; x < width; ++x) std::memcpy(line + 3 * x, row + 4 * x, 3);
      return 3 * width;
  }
}

WORD SaveRows(tagKimFileRecord& record, FILE* file, KimRowCallback per_row) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  WriteHeader(stream, record);
  std::vector<BYTE> row(static_cast<size_t>(KimFileRecordRowLength(record.width, record.bitsPerPixel)), 0);
  std::vector<uint8_t> line(static_cast<size_t>(3 * int64_t{record.width}) + 8);
  for (int32_t y = 0; y < record.height; ++y) {
    if (per_row) per_row();
    if (record.rowSource(&record, row.data(), y) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
    stream.Write(line.data(), MakeLine(row.data(), record, line.data()));
  }
  return KIM_OLD_OK;
}

}  // namespace

WORD KimSaveTGAToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  if (!KimSavableRecord(record)) return KIM_OLD_WRITE_ERROR;
  if (record->width > kLargestSide || record->height > kLargestSide) return KIM_OLD_WRITE_ERROR;
  return KimSaveOlderFile(path, [&](FILE* file) { return SaveRows(*record, file, per_row); });
}
