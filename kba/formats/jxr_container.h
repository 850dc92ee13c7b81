// SPDX-License-Identifier: GPL-3.0-or-later
// The container that HD Photo (format id 210) and JPEG XR (format id 290) files share: a
// TIFF-like header, a chain of directories that describe each coded image, the codestreams
// and the metadata blocks. Here: reading the header and the directories with their values,
// the preview search and the load sequence that both readers run; the block writer that both
// writers use is in jxr_container_writer.h.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/formats/codec_stream.h"

// Tags of the directories.
constexpr uint16_t kJxrTagMake = 271;
constexpr uint16_t kJxrTagModel = 272;
constexpr uint16_t kJxrTagXmp = 700;
constexpr uint16_t kJxrTagExif = 34665;
constexpr uint16_t kJxrTagIcc = 34675;
constexpr uint16_t kJxrTagPixelFormat = 48129;
constexpr uint16_t kJxrTagTransformation = 48130;
constexpr uint16_t kJxrTagUncompressed = 48131;
constexpr uint16_t kJxrTagImageType = 48132;
constexpr uint16_t kJxrTagImageWidth = 48256;
constexpr uint16_t kJxrTagImageHeight = 48257;
constexpr uint16_t kJxrTagWidthResolution = 48258;
constexpr uint16_t kJxrTagHeightResolution = 48259;
constexpr uint16_t kJxrTagImageOffset = 48320;
constexpr uint16_t kJxrTagImageByteCount = 48321;
constexpr uint16_t kJxrTagAlphaOffset = 48322;
constexpr uint16_t kJxrTagAlphaByteCount = 48323;
constexpr uint16_t kJxrTagImageDataDiscard = 48324;
constexpr uint16_t kJxrTagAlphaDataDiscard = 48325;
constexpr uint16_t kJxrTagPadding = 59932;

// Entry types.
constexpr uint16_t kJxrTypeByte = 1;
constexpr uint16_t kJxrTypeAscii = 2;
constexpr uint16_t kJxrTypeShort = 3;
constexpr uint16_t kJxrTypeLong = 4;
constexpr uint16_t kJxrTypeUndefined = 7;
constexpr uint16_t kJxrTypeFloat = 11;

// The header the writers write: little-endian, version 1.
constexpr uint8_t kJxrHeader[4] = {'I', 'I', 0xBC, 0x01};
// The longest XMP packet the writers put into a container.
constexpr uint32_t kJxrXmpLimit = 65502;
// Blocks of the container start at even offsets.
constexpr int64_t JxrEven(int64_t length) { return length + (length & 1); }
// A 12-byte little-endian directory entry.
inline void JxrStoreEntry(uint8_t* at, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  StoreLE16(at, tag);
  StoreLE16(at + 2, type);
  StoreLE32(at + 4, count);
  StoreLE32(at + 8, value);
}

struct JxrEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  uint8_t value[4] = {};  // as stored, in the file's byte order
};

// Byte order and values of one container.
class JxrContainerReader {
 public:
  explicit JxrContainerReader(CodecStream& stream) : stream_(stream) {}

  // Checks the 8-byte header at the stream's position (raises kKbaWrongFormat for a foreign
  // byte order mark or magic, kKbaUnsupported for a version above 1) and answers the first
  // directory's offset.
  uint32_t ReadHeader();
  // Reads the directory at the stream's position: its entries and the next offset. Answers
  // false for a directory without entries; raises kKbaReadError when it cannot be read.
  bool ReadDirectory(std::vector<JxrEntry>& entries, uint32_t& next);
  // Moves to the first directory whose ImageType is 1 (a preview) and answers true, or
  // answers false.
  bool FindPreviewDirectory();

  uint32_t Int(const JxrEntry& entry) const;
  float Float(const JxrEntry& entry) const;
  // The pixel-format identifier in file order of a little-endian file; false for an entry
  // that is not 16 bytes.
  bool Guid(const JxrEntry& entry, uint8_t (&guid)[16]);
  // The data of an entry longer than 4 bytes, read from its offset (the stream goes back); an
  // entry whose data lies beyond the stream's end raises kKbaReadError before anything is
  // allocated. Shorter data answers empty.
  std::vector<uint8_t> Data(const JxrEntry& entry);

  CodecStream& stream() { return stream_; }
  // Where the container starts in the stream; its offsets count from there.
  int64_t start() const { return start_; }

 private:
  uint16_t U16(const uint8_t* bytes) const;
  uint32_t U32(const uint8_t* bytes) const;

  CodecStream& stream_;
  bool bigEndian_ = false;
  int64_t start_ = 0;
};

// What a reader takes from one directory.
struct JxrImageDirectory {
  uint8_t pixelFormat[16] = {};
  bool hasPixelFormat = false;
  int64_t width = 0;
  int64_t height = 0;
  uint32_t imageOffset = 0;
  uint32_t alphaOffset = 0;
  int32_t imageDataDiscard = -1;
  int32_t alphaDataDiscard = -1;
  std::vector<uint8_t> xmp;
  std::vector<uint8_t> icc;
};

// Reads the directory at the stream's position into `directory` and the context's resolution
// (the context's flags choose whether XMP and the profile are read). Answers false for a
// directory without entries.
bool JxrReadImageDirectory(JxrContainerReader& reader, tagKimLoadContext& context, JxrImageDirectory& directory);

// Decodes the directory at the stream's position with the context's flags; answers the
// reader's result.
using JxrDirectoryDecoder = int32_t (*)(JxrContainerReader& reader, tagKimLoadContext& context,
                                        KimProgressCallback progress, void* user);

// The load sequence that both readers share: the header, a preview from a preview directory,
// the main directory, the EXIF block of the container and the rotation by EXIF.
int32_t JxrLoadContainer(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress, void* user,
                         int32_t format_id, JxrDirectoryDecoder decoder);

// The XMP packet and the colour profile of a decoded directory into the context and image.
void JxrFinishMetadata(tagKimLoadContext& context, const JxrImageDirectory& directory);
