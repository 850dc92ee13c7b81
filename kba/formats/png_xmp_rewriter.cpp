// SPDX-License-Identifier: GPL-3.0-or-later
// The XMP rewrite of a PNG file without decoding it: every chunk is copied byte for byte
// except the XMP text chunks, which are dropped, and the image's packet goes into a new iTXt
// chunk right after IHDR. Also the CRC of PNG chunks.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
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

// An iTXt or tEXt chunk whose keyword is the XMP one, whatever its case.
bool IsXmpChunk(const uint8_t* header, uint32_t length, const uint8_t* data) {
  if (!IsType(header, "iTXt") && !IsType(header, "tEXt")) return false;
  if (length <= kPngXmpKeywordLength) return false;
  return strncasecmp(reinterpret_cast<const char*>(data), kPngXmpKeyword, kPngXmpKeywordLength) == 0 &&
         data[kPngXmpKeywordLength] == 0;
}

// Copies one chunk unless it is an XMP chunk; answers whether it was IHDR, IEND or another.
enum class ChunkSeen { kHeader, kEnd, kOther };

ChunkSeen CopyChunk(ChunkCopier& copier) {
  uint8_t header[kChunkHeaderBytes];
  copier.Read(header, sizeof header);
  const uint32_t length = ExifGet32(header, true);
  if (length > kLargestChunk) KimFail(kKbaWrongFormat);
  uint8_t start[kPngXmpKeywordLength + 1] = {};
  const uint32_t start_bytes = std::min<uint32_t>(length, sizeof start);
  copier.Read(start, start_bytes);
  const bool keep = !IsXmpChunk(header, length, start);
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

int32_t ReplaceXmp(tagSTREAMCB& source, tagSTREAMCB& destination, HIMAGE image) {
  ChunkCopier copier(source, destination);
  uint8_t signature[sizeof kPngSignature];
  copier.Read(signature, sizeof signature);
  if (std::memcmp(signature, kPngSignature, sizeof signature) != 0) return kKbaWrongFormat;
  copier.Write(signature, sizeof signature, kKbaWriteError);
  bool inserted = false;
  for (;;) {
    const ChunkSeen seen = CopyChunk(copier);
    if (seen == ChunkSeen::kEnd) return kKbaOk;
    if (seen != ChunkSeen::kHeader || inserted || !image) continue;
    inserted = true;
    const std::string packet = PngImageXmpPacket(image);
    if (!packet.empty()) WriteXmpChunk(copier, packet);
  }
}

}  // namespace

uint32_t PngCrc32(uint32_t crc, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) crc = kCrcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

int32_t PngReplaceXMPChunk(tagSTREAMCB* source, tagSTREAMCB* destination, HIMAGE image) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!source || !destination || !source->read || !destination->write) return kKbaBadArgument;
    CodecStream stream(*source);
    StreamPositionGuard position(stream);
    return ReplaceXmp(*source, *destination, image);
  });
}
