// SPDX-License-Identifier: GPL-3.0-or-later
// The MacPaint codec: 576 x 720 pixels at 1 bit in 720 PackBits lines of 72 bytes, after a
// 512-byte header and, in files from other systems, a 128-byte MacBinary header. A set bit
// in the file is black; the images' entry 0 is black, so every byte is inverted on the way.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "kba/formats/codec_byte_source.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/macpaint_codec.h"
#include "kba/formats/older_forms.h"
#include "kba/kim/codec_texts.h"
#include "platform/win/buffer_copy.h"

namespace {

constexpr int kWidth = 576;
constexpr int kHeight = 720;
constexpr int kLineBytes = 72;
constexpr int kMacBinaryBytes = 128;
constexpr int kPaintHeaderBytes = 512;
constexpr UINT kTextMacBinary = 1865;
// Seconds from 1904 to 1970, the start of the header's dates.
constexpr uint32_t kMacEpochOffset = 2082844800u;
// The name field of the MacBinary header holds 63 bytes.
constexpr size_t kLargestName = 63;

bool IsMacBinary(const uint8_t* header) { return std::memcmp(header + 65, "PNTG", 4) == 0; }

// The header's first 128 bytes at the stream's position; KIM_OLD_READ_ERROR when short.
bool ReadHead(CodecStream& stream, uint8_t (&head)[kMacBinaryBytes]) {
  return stream.ReadSome(head, sizeof head) == sizeof head;
}

WORD ReadInfo(tagKimFileRecord& record, FILE* file, DWORD offset) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  const int64_t start = file ? offset : stream.Tell();
  stream.SeekTo(start);
  uint8_t head[kMacBinaryBytes];
  if (!ReadHead(stream, head)) return KIM_OLD_READ_ERROR;
  record.width = kWidth;
  record.height = kHeight;
  record.bitsPerPixel = 1;
  record.dataSize = kLineBytes * kHeight;
  record.palette[0] = {0, 0, 0};
  record.palette[1] = {255, 255, 255};
  if (IsMacBinary(head)) {
    kp::CopyTerminated(KimGetCodecText(kTextMacBinary), record.description, std::size(record.description));
  }
  if (!file) stream.SeekTo(start);
  return KIM_OLD_OK;
}

// One line of PackBits into `line`, each byte inverted; a packet is cut at the line's end
// (the rest of a literal packet is read past).
void DecodeLine(CodecByteSource& source, uint8_t* line) {
  for (int done = 0; done < kLineBytes;) {
    const auto control = static_cast<int8_t>(source.Take());
    if (control >= 0) {
      for (int i = 0; i <= control; ++i) {
        const uint8_t byte = source.Take();
        if (done < kLineBytes) line[done++] = static_cast<uint8_t>(~byte);
      }
    } else if (control != -128) {
      const auto byte = static_cast<uint8_t>(~source.Take());
      const int count = std::min(1 - control, kLineBytes - done);
      std::memset(line + done, byte, static_cast<size_t>(count));
      done += count;
    }
  }
}

WORD LoadRows(tagKimFileRecord& record, FILE* file, DWORD offset, KimRowCallback per_row) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  const int64_t start = file ? offset : stream.Tell();
  stream.SeekTo(start);
  std::vector<uint8_t> row(static_cast<size_t>(std::max<int64_t>(kLineBytes, KimFileRecordRowLength(record.width, 1))),
                           0);
  uint8_t head[kMacBinaryBytes];
  if (!ReadHead(stream, head)) return KIM_OLD_READ_ERROR;
  const int64_t lines = IsMacBinary(head) ? kMacBinaryBytes + kPaintHeaderBytes : head[0] == 0 ? kPaintHeaderBytes : 0;
  stream.SeekTo(start + lines);
  CodecByteSource source(stream);
  for (int32_t y = 0; y < record.height; ++y) {
    DecodeLine(source, row.data());
    if (!record.rowSink) continue;
    if (per_row) per_row();
    if (record.rowSink(&record, row.data(), y) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
  }
  return KIM_OLD_OK;
}

// The file part of the path, lower-cased with its first character upper-cased, and "-KELVO".
std::string MacBinaryName(const char* path) {
  std::string name(path);
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  name += "-KELVO";
  return name.substr(0, kLargestName);
}

void StoreBE32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void WriteHeaders(CodecStream& stream, const char* path) {
  uint8_t header[kMacBinaryBytes] = {};
  const std::string name = MacBinaryName(path);
  header[1] = static_cast<uint8_t>(name.size());
  std::memcpy(header + 2, name.data(), name.size());
  std::memcpy(header + 65, "PNTG", 4);
  std::memcpy(header + 69, "MPNT", 4);
  const auto now = static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) + kMacEpochOffset);
  StoreBE32(header + 91, now);
  StoreBE32(header + 95, now);
  stream.Write(header, sizeof header);
  uint8_t block[kMacBinaryBytes] = {};
  block[3] = 2;
  for (int i = 0; i < kPaintHeaderBytes / kMacBinaryBytes; ++i) stream.Write(block, sizeof block);
}

}  // namespace

// Codes one line of row bytes (entry 1 white) as PackBits of inverted bytes.
int MacPaintEncodeLine(const uint8_t* line, uint8_t* out) {
  int written = 0;
  uint8_t literals[kLineBytes];
  int pending = 0;
  const auto flush = [&] {
    if (pending == 0) return;
    out[written++] = static_cast<uint8_t>(pending - 1);
    std::memcpy(out + written, literals, static_cast<size_t>(pending));
    written += pending;
    pending = 0;
  };
  for (int a = 0; a < kLineBytes;) {
    if (a + 1 < kLineBytes && line[a] == line[a + 1]) {
      int run = 2;
      while (a + run < kLineBytes && line[a + run] == line[a]) ++run;
      flush();
      out[written++] = static_cast<uint8_t>(257 - run);
      out[written++] = static_cast<uint8_t>(~line[a]);
      a += run;
    } else {
      literals[pending++] = static_cast<uint8_t>(~line[a++]);
    }
  }
  flush();
  return written;
}

namespace {

// A record row as a 72-byte line: cut to 576 pixels, white beyond the image's width.
void FillLine(const uint8_t* row, int32_t width, uint8_t* line) {
  const int64_t pixels = std::min<int64_t>(width, kWidth);
  std::memcpy(line, row, static_cast<size_t>((pixels + 7) / 8));
  for (int64_t x = pixels; x < kWidth; ++x) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

WORD SaveRows(tagKimFileRecord& record, FILE* file, const char* path, KimRowCallback per_row) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  WriteHeaders(stream, path);
  std::vector<uint8_t> row(static_cast<size_t>(std::max<int64_t>(kHeight, KimFileRecordRowLength(record.width, 1))));
  uint8_t line[kLineBytes];
  uint8_t coded[2 * kLineBytes];
  for (int32_t y = 0; y < kHeight; ++y) {
    std::memset(line, 0xFF, sizeof line);
    if (y < record.height) {
      if (per_row) per_row();
      if (record.rowSource(&record, row.data(), y) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
      FillLine(row.data(), record.width, line);
    }
    stream.Write(coded, MacPaintEncodeLine(line, coded));
  }
  const int64_t length = stream.Tell();
  uint8_t fork[4];
  StoreBE32(fork, static_cast<uint32_t>(length - kMacBinaryBytes));
  stream.SeekTo(83);
  stream.Write(fork, sizeof fork);
  return KIM_OLD_OK;
}

}  // namespace

WORD KimGetInfoMacPaint(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimOlderInfo(record, path, KIM_OLD_READ_ERROR, [&](FILE* file) { return ReadInfo(*record, file, offset); });
}

WORD KimLoadMacPaintFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  if (!record) return KIM_OLD_CANNOT_OPEN;
  return KimWithOlderSource(path, "rb", KIM_OLD_CANNOT_OPEN,
                            [&](FILE* file) { return LoadRows(*record, file, offset, per_row); });
}

WORD KimSaveMacPaintToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  if (!KimSavableRecord(record) || record->bitsPerPixel != 1) return KIM_OLD_WRITE_ERROR;
  return KimSaveOlderFile(path, [&](FILE* file) { return SaveRows(*record, file, path, per_row); });
}
