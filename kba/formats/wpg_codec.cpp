// SPDX-License-Identifier: GPL-3.0-or-later
// The WPG codec (first version): a 16-byte header, then records of a type byte and a length;
// colour maps fill the palette, the last bitmap record of the first type gives the picture,
// whose lines are run-length coded with a code that repeats whole lines. Vector records are
// passed over. The writer makes a file of one colour map and one bitmap.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/formats/codec_byte_source.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/older_forms.h"
#include "kba/formats/wpg_codec.h"
#include "kba/kim/codec_texts.h"
#include "kba/res/resource_ids.h"
#include "platform/win/buffer_copy.h"

namespace {

constexpr uint8_t kSignature[4] = {0xFF, 'W', 'P', 'C'};
constexpr int kHeaderBytes = 16;
constexpr uint8_t kRecordStart = 0x0F;
constexpr uint8_t kRecordColourMap = 0x0E;
constexpr uint8_t kRecordBitmap = 0x0B;
constexpr uint8_t kRecordEnd = 0x10;
constexpr int32_t kLargestSide = 32767;
constexpr int kLongestRun = 126;
constexpr int kMostLiterals = 125;
constexpr uint16_t kResolution = 75;

// What the record walk found: the last bitmap's size, depth and the position of its lines.
struct WpgPicture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int64_t lines = 0;
};

uint16_t ReadU16(CodecStream& stream) { return stream.ReadU16(); }

int64_t ReadLength(CodecStream& stream) {
  uint8_t first = 0;
  stream.Read(&first, 1);
  if (first != 0xFF) return first;
  const uint16_t value = ReadU16(stream);
  if (!(value & 0x8000)) return value;
  return int64_t{value & 0x7FFF} << 16 | ReadU16(stream);
}

void ReadColourMap(CodecStream& stream, int64_t length, tagKimFileRecord& record) {
  const uint16_t first = ReadU16(stream);
  const uint16_t count = ReadU16(stream);
  if (int64_t{count} * 3 > length - 4) KimFail(kKbaWrongFormat);
  std::vector<uint8_t> triples(size_t{count} * 3);
  stream.Read(triples.data(), static_cast<int64_t>(triples.size()));
  for (int i = 0; i < count && first + i < 256; ++i) {
    record.palette[first + i] = {triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]};
  }
}

// Walks the records from the first one up to the end record; a file that ends first, or
// holds no bitmap of a depth the reader sizes, is not one the codec reads.
WpgPicture WalkRecords(CodecStream& stream, int64_t start, tagKimFileRecord& record);

// The same; a file that ends before the end record is not a WPG file either.
WpgPicture WalkWholeFile(CodecStream& stream, int64_t start, tagKimFileRecord& record) {
  try {
    return WalkRecords(stream, start, record);
  } catch (const KimCodecFailure& failure) {
    if (failure.code == kKbaReadError) KimFail(kKbaWrongFormat);
    throw;
  }
}

WpgPicture WalkRecords(CodecStream& stream, int64_t start, tagKimFileRecord& record) {
  uint8_t header[kHeaderBytes];
  stream.Read(header, sizeof header);
  if (std::memcmp(header, kSignature, sizeof kSignature) != 0) KimFail(kKbaWrongFormat);
  stream.SeekTo(start + LoadLE32(header + 4));
  WpgPicture picture;
  for (;;) {
    uint8_t type = 0;
    stream.Read(&type, 1);
    const int64_t length = ReadLength(stream);
    const int64_t data = stream.Tell();
    if (type == kRecordEnd) break;
    if (type == kRecordColourMap) ReadColourMap(stream, length, record);
    if (type == kRecordBitmap) {
      picture.width = ReadU16(stream);
      picture.height = ReadU16(stream);
      picture.bitsPerPixel = ReadU16(stream);
      picture.lines = data + 10;
    }
    stream.SeekTo(data + length);
  }
  const int bits = picture.bitsPerPixel;
  if (picture.width == 0 || picture.height == 0 || picture.lines == 0) KimFail(kKbaWrongFormat);
  if (bits < 1 || (bits > 4 && bits != 8)) KimFail(kKbaWrongFormat);
  return picture;
}

int64_t LineBytes(int64_t width, int bits_per_pixel) {
  if (bits_per_pixel == 1) return (width + 7) / 8;
  if (bits_per_pixel <= 4) return (width + 1) / 2;
  return width;
}

void Prepare(tagKimFileRecord& record) {
  record.palette[0] = {0, 0, 0};
  record.palette[1] = {255, 255, 255};
  record.width = 0;
  record.height = 0;
  record.bitsPerPixel = 0;
}

// Walks the records into the record; answers the picture found.
WpgPicture ReadPicture(tagKimFileRecord& record, CodecStream& stream, int64_t start) {
  Prepare(record);
  stream.SeekTo(start);
  const WpgPicture picture = WalkWholeFile(stream, start, record);
  record.width = picture.width;
  record.height = picture.height;
  record.bitsPerPixel = static_cast<int16_t>(picture.bitsPerPixel);
  if (picture.bitsPerPixel == 1) {
    record.palette[0] = {0, 0, 0};
    record.palette[1] = {255, 255, 255};
  }
  return picture;
}

WORD ReadInfo(tagKimFileRecord& record, FILE* file, DWORD offset) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  const int64_t start = file ? offset : stream.Tell();
  kp::CopyTerminated(KimGetCodecText(IDS_COMPRESSION_RLE), record.description, std::size(record.description));
  const WpgPicture picture = ReadPicture(record, stream, start);
  record.dataSize = static_cast<int32_t>(
      std::min<int64_t>(int64_t{picture.bitsPerPixel} * ((picture.width + 7) / 8) * picture.height, INT32_MAX));
  if (!file) stream.SeekTo(start);
  return KIM_OLD_OK;
}

// Decodes one line into `line` (the line before it stays when the repeat code comes); answers
// the number of following lines that repeat it.
int DecodeLine(CodecByteSource& source, uint8_t* line, int64_t length) {
  for (int64_t done = 0; done < length;) {
    const uint8_t control = source.Take();
    if (control == 0) return source.Take();
    if (control > 0x80) {
      const uint8_t value = source.Take();
      const int64_t count = std::min<int64_t>(control & 0x7F, length - done);
      std::memset(line + done, value, static_cast<size_t>(count));
      done += count;
    } else if (control == 0x80) {
      const int64_t count = std::min<int64_t>(source.Take(), length - done);
      std::memset(line + done, 0xFF, static_cast<size_t>(count));
      done += count;
    } else {
      for (int i = 0; i < control; ++i) {
        const uint8_t byte = source.Take();
        if (done < length) line[done++] = byte;
      }
    }
  }
  return 0;
}

WORD LoadRows(tagKimFileRecord& record, FILE* file, DWORD offset, KimRowCallback per_row) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  const int64_t start = file ? offset : stream.Tell();
  const WpgPicture picture = ReadPicture(record, stream, start);
  const int64_t length = LineBytes(picture.width, picture.bitsPerPixel);
  std::vector<uint8_t> line(static_cast<size_t>(std::max(length, KimFileRecordRowLength(record.width, record.bitsPerPixel))),
                            0);
  stream.SeekTo(picture.lines);
  CodecByteSource source(stream);
  int repeat = 0;
  for (int32_t y = 0; y < picture.height; ++y) {
    if (repeat > 0) {
      --repeat;
    } else {
      repeat = DecodeLine(source, line.data(), length);
    }
    if (per_row) per_row();
    if (record.rowSink(&record, line.data(), y) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
  }
  return KIM_OLD_OK;
}

void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

std::vector<uint8_t> Heading(const tagKimFileRecord& record) {
  std::vector<uint8_t> out(kSignature, kSignature + 4);
  out.insert(out.end(), {16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0});
  out.insert(out.end(), {kRecordStart, 6, 1, 0});
  Put16(out, static_cast<uint16_t>(record.width));
  Put16(out, static_cast<uint16_t>(record.height));
  const int entries = record.bitsPerPixel <= 4 ? 16 : 256;
  out.push_back(kRecordColourMap);
  if (entries == 16) {
    out.push_back(0x34);
  } else {
    out.push_back(0xFF);
    Put16(out, 0x0304);
  }
  Put16(out, 0);
  Put16(out, static_cast<uint16_t>(entries));
  for (int i = 0; i < entries; ++i) {
    out.insert(out.end(), {record.palette[i].red, record.palette[i].green, record.palette[i].blue});
  }
  return out;
}

void FlushLiterals(std::vector<uint8_t>& out, std::vector<uint8_t>& literals) {
  if (literals.empty()) return;
  out.push_back(static_cast<uint8_t>(literals.size()));
  out.insert(out.end(), literals.begin(), literals.end());
  literals.clear();
}

WORD SaveRows(tagKimFileRecord& record, FILE* file, KimRowCallback per_row) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  const std::vector<uint8_t> heading = Heading(record);
  stream.Write(heading.data(), static_cast<int64_t>(heading.size()));
  const uint8_t bitmap[2] = {kRecordBitmap, 0xFF};
  stream.Write(bitmap, sizeof bitmap);
  const int64_t length_at = stream.Tell();
  std::vector<uint8_t> fields(4, 0);
  for (uint16_t value : {static_cast<uint16_t>(record.width), static_cast<uint16_t>(record.height),
                         static_cast<uint16_t>(record.bitsPerPixel), kResolution, kResolution}) {
    Put16(fields, value);
  }
  stream.Write(fields.data(), static_cast<int64_t>(fields.size()));
  std::vector<uint8_t> row(static_cast<size_t>(
      std::max<int64_t>(KimFileRecordRowLength(record.width, record.bitsPerPixel), record.width)));
  std::vector<uint8_t> coded;
  std::vector<uint8_t> literals;
  for (int32_t y = 0; y < record.height; ++y) {
    if (per_row) per_row();
    if (record.rowSource(&record, row.data(), y) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
    WpgEncodeLine(row.data(), LineBytes(record.width, record.bitsPerPixel), coded);
    stream.Write(coded.data(), static_cast<int64_t>(coded.size()));
  }
  const int64_t end = stream.Tell();
  const uint8_t closing[2] = {kRecordEnd, 0};
  stream.Write(closing, sizeof closing);
  const auto length = static_cast<uint32_t>(end - length_at - 4);
  uint8_t length_field[4];
  StoreLE16(length_field, static_cast<uint16_t>(length >> 16 | 0x8000));
  StoreLE16(length_field + 2, static_cast<uint16_t>(length & 0xFFFF));
  stream.SeekTo(length_at);
  stream.Write(length_field, sizeof length_field);
  return KIM_OLD_OK;
}

}  // namespace

void WpgEncodeLine(const uint8_t* line, int64_t length, std::vector<uint8_t>& out) {
  out.clear();
  std::vector<uint8_t> literals;
  for (int64_t s = 0; s < length;) {
    if (s + 1 < length && line[s] == line[s + 1]) {
      int64_t run = 1;
      while (run < kLongestRun && s + run < length && line[s + run] == line[s]) ++run;
      FlushLiterals(out, literals);
      out.push_back(static_cast<uint8_t>(0x80 | run));
      out.push_back(line[s]);
      s += run;
      continue;
    }
    if (literals.size() == kMostLiterals) FlushLiterals(out, literals);
    literals.push_back(line[s++]);
  }
  FlushLiterals(out, literals);
}

WORD KimGetInfoWPG(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimOlderInfo(record, path, KIM_OLD_WRONG_FORMAT, [&](FILE* file) { return ReadInfo(*record, file, offset); });
}

WORD KimLoadWPGFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  if (!record || !record->rowSink) return KIM_OLD_CANNOT_OPEN;
  return KimWithOlderSource(path, "rb", KIM_OLD_CANNOT_OPEN,
                            [&](FILE* file) { return LoadRows(*record, file, offset, per_row); });
}

WORD KimSaveWPGToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  if (!KimSavableRecord(record) || record->bitsPerPixel > 8) return KIM_OLD_WRITE_ERROR;
  if (record->width > kLargestSide || record->height > kLargestSide) return KIM_OLD_WRITE_ERROR;
  return KimSaveOlderFile(path, [&](FILE* file) { return SaveRows(*record, file, per_row); });
}
