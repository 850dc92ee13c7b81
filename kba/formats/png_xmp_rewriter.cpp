// SPDX-License-Identifier: GPL-3.0-or-later
// Rewrites of a PNG file without decoding it, every chunk copied byte for byte but those the
// rewrite drops: the XMP rewrite drops the XMP text chunks and puts the image's packet into a
// new iTXt chunk right after IHDR; the EXIF removal drops the EXIF chunks. Also the CRC of PNG
// chunks.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>

#include "kba/metadata/exif_io.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/png_libpng.h"
#include "kba/formats/png_xmp.h"
#include "kba/kim_png.h"

namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kCopyBlock = size_t{1} << 16;
constexpr uint32_t kLargestChunk = 0x7FFFFFFF;
// The bytes of an iTXt chunk between its keyword and its text: the keyword's terminator,
// compression flag and method, and the empty language tag and translated keyword.
constexpr size_t kItxtFieldBytes = 5;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Built at compile time, so concurrent first calls share one finished table.
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();


// Whole reads and writes that raise the given codes when the stream falls short.
class ChunkCopier {
 public:
  ChunkCopier(tagSTREAMCB& source, tagSTREAMCB& destination) : source_(source), destination_(destination) {}

  void Read(void* buffer, size_t count) {
    if (count > 0 && source_.read(&source_, buffer, static_cast<int32_t>(count)) != static_cast<int32_t>(count)) {
      KimFail(kKbaReadError);
    }
  }
  void Write(const void* buffer, size_t count, int32_t failure) {
    if (count > 0 &&
        destination_.write(&destination_, buffer, static_cast<int32_t>(count)) != static_cast<int32_t>(count)) {
      KimFail(failure);
    }
  }

  // Copies (or, when `keep` is false, skips) `count` more bytes of the chunk's data.
  void CopyData(uint32_t count, bool keep) {
    std::string block(std::min<size_t>(count, kCopyBlock), '\0');
    while (count > 0) {
      const size_t step = std::min<size_t>(count, block.size());
      Read(block.data(), step);
      if (keep) Write(block.data(), step, kKbaReadError);
      count -= static_cast<uint32_t>(step);
    }
  }

 private:
  tagSTREAMCB& source_;
  tagSTREAMCB& destination_;
};

bool IsType(const uint8_t* header, const char* type) { return std::memcmp(header + 4, type, 4) == 0; }

// The longest keyword of a text chunk with its terminator.
constexpr uint32_t kKeywordRoom = 80;

// A text chunk (iTXt, tEXt or zTXt) whose keyword is `keyword`, whatever its case.
bool IsTextChunkOf(const uint8_t* header, uint32_t length, const uint8_t* data, std::string_view keyword) {
  if (!IsType(header, "iTXt") && !IsType(header, "tEXt") && !IsType(header, "zTXt")) return false;
  if (length <= keyword.size()) return false;
  return strncasecmp(reinterpret_cast<const char*>(data), keyword.data(), keyword.size()) == 0 &&
         data[keyword.size()] == 0;
}

bool IsXmpChunk(const uint8_t* header, uint32_t length, const uint8_t* data) {
  return !IsType(header, "zTXt") && IsTextChunkOf(header, length, data, {kPngXmpKeyword, kPngXmpKeywordLength});
}

// The EXIF chunk, and the text chunks in which image tools keep an EXIF block as hexadecimal
// text.
bool IsExifChunk(const uint8_t* header, uint32_t length, const uint8_t* data) {
  return IsType(header, "eXIf") || IsTextChunkOf(header, length, data, "Raw profile type exif") ||
         IsTextChunkOf(header, length, data, "Raw profile type APP1");
}

// Copies one chunk unless `drop` says otherwise; answers whether it was IHDR, IEND or another,
// and counts the chunks dropped.
enum class ChunkSeen { kHeader, kEnd, kOther };
using ChunkTest = bool (*)(const uint8_t* header, uint32_t length, const uint8_t* data);

ChunkSeen CopyChunk(ChunkCopier& copier, ChunkTest drop, int& dropped) {
  uint8_t header[kChunkHeaderBytes];
  copier.Read(header, sizeof header);
  const uint32_t length = ExifGet32(header, true);
  if (length > kLargestChunk) KimFail(kKbaWrongFormat);
  uint8_t start[kKeywordRoom] = {};
  const uint32_t start_bytes = std::min<uint32_t>(length, sizeof start);
  copier.Read(start, start_bytes);
  const bool keep = !drop(header, length, start);
  if (!keep) ++dropped;
  if (keep) {
    copier.Write(header, sizeof header, kKbaReadError);
    copier.Write(start, start_bytes, kKbaReadError);
  }
  copier.CopyData(length - start_bytes, keep);
  uint8_t crc[4];
  copier.Read(crc, sizeof crc);
  if (keep) copier.Write(crc, sizeof crc, kKbaWriteError);
  if (IsType(header, "IHDR")) return ChunkSeen::kHeader;
  return IsType(header, "IEND") ? ChunkSeen::kEnd : ChunkSeen::kOther;
}

void WriteXmpChunk(ChunkCopier& copier, const std::string& packet) {
  std::string data(kPngXmpKeyword, kPngXmpKeywordLength);
  data.append(kItxtFieldBytes, '\0');
  data += packet;
  uint8_t header[kChunkHeaderBytes];
  ExifPut32(header, static_cast<uint32_t>(data.size()), true);
  std::memcpy(header + 4, "iTXt", 4);
  uint32_t crc = PngCrc32(0xFFFFFFFF, header + 4, 4);
  crc = ~PngCrc32(crc, reinterpret_cast<const uint8_t*>(data.data()), data.size());
  uint8_t crc_bytes[4];
  ExifPut32(crc_bytes, crc, true);
  copier.Write(header, sizeof header, kKbaReadError);
  copier.Write(data.data(), data.size(), kKbaWriteError);
  copier.Write(crc_bytes, sizeof crc_bytes, kKbaWriteError);
}

// Copies the file chunk by chunk, dropping those `drop` names; after IHDR, `after_header`
// may write chunks of its own. Counts the chunks dropped.
template <typename AfterHeader>
int32_t RewriteChunks(tagSTREAMCB& source, tagSTREAMCB& destination, ChunkTest drop, int& dropped,
                      AfterHeader after_header) {
  ChunkCopier copier(source, destination);
  uint8_t signature[sizeof kPngSignature];
  copier.Read(signature, sizeof signature);
  if (std::memcmp(signature, kPngSignature, sizeof signature) != 0) return kKbaWrongFormat;
  copier.Write(signature, sizeof signature, kKbaWriteError);
  bool header_done = false;
  for (;;) {
    const ChunkSeen seen = CopyChunk(copier, drop, dropped);
    if (seen == ChunkSeen::kEnd) return kKbaOk;
    if (seen != ChunkSeen::kHeader || header_done) continue;
    header_done = true;
    after_header(copier);
  }
}

int32_t ReplaceXmp(tagSTREAMCB& source, tagSTREAMCB& destination, HIMAGE image) {
  int dropped = 0;
  return RewriteChunks(source, destination, &IsXmpChunk, dropped, [image](ChunkCopier& copier) {
    if (!image) return;
    const std::string packet = PngImageXmpPacket(image);
    if (!packet.empty()) WriteXmpChunk(copier, packet);
  });
}

template <typename Rewrite>
int32_t RunRewrite(tagSTREAMCB* source, tagSTREAMCB* destination, Rewrite rewrite) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!source || !destination || !source->read || !destination->write) return kKbaBadArgument;
    CodecStream stream(*source);
    StreamPositionGuard position(stream);
    return rewrite();
  });
}

}  // namespace

uint32_t PngCrc32(uint32_t crc, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

int32_t PngReplaceXMPChunk(tagSTREAMCB* source, tagSTREAMCB* destination, HIMAGE image) {
  return RunRewrite(source, destination, [&] { return ReplaceXmp(*source, *destination, image); });
}

int32_t PngRemoveExifChunks(tagSTREAMCB* source, tagSTREAMCB* destination, int* removed) {
  int dropped = 0;
  const int32_t result = RunRewrite(source, destination, [&] {
    return RewriteChunks(*source, *destination, &IsExifChunk, dropped, [](ChunkCopier&) {});
  });
  if (removed) *removed = dropped;
  return result;
}
