// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-order helpers and the bounded reader over a stream that the EXIF code shares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win/types.h"

struct tagSTREAMCB;

uint16_t ExifGet16(const BYTE* bytes, bool big_endian);
uint32_t ExifGet32(const BYTE* bytes, bool big_endian);
void ExifPut16(BYTE* bytes, uint16_t value, bool big_endian);
void ExifPut32(BYTE* bytes, uint32_t value, bool big_endian);
// Converts every number of a value of the given type between host order and `big_endian`
// order (the conversion is its own inverse).
void ExifSwapValue(std::vector<BYTE>& data, uint16_t type, bool big_endian);

// Reads a TIFF structure that starts at a stream position: every read is checked against the
// stream's end, and the bytes read in total are capped so that damaged offsets and counts
// cannot make it read without end. The stream position is put back when the reader goes.
class TiffStreamReader {
 public:
  explicit TiffStreamReader(tagSTREAMCB* stream);
  ~TiffStreamReader();
  TiffStreamReader(const TiffStreamReader&) = delete;
  TiffStreamReader& operator=(const TiffStreamReader&) = delete;

  // Reads the byte-order mark and the first-directory offset at the base; false when the
  // bytes there are no TIFF header.
  bool ReadHeader(uint32_t& first_directory);
  // Sets the byte order and base without a header (offsets count from `base`).
  void Configure(uint32_t base, bool big_endian);
  // `count` bytes at `offset`, or nothing when they pass the end or the read cap.
  std::optional<std::vector<BYTE>> Read(uint32_t offset, uint64_t count);

  bool big_endian() const { return big_endian_; }
  uint32_t size() const { return size_; }

 private:
  tagSTREAMCB* stream_;
  uint32_t start_ = 0;  // the stream position when the reader came
  uint32_t base_ = 0;   // where offset 0 is
  uint32_t size_ = 0;   // bytes from the base to the stream's end
  uint64_t budget_;
  bool big_endian_ = false;
};

// Where the TIFF structure of an EXIF stream starts: after an "Exif" prefix with two zero
// bytes, or at the position itself for a bare TIFF header; nothing otherwise.
std::optional<uint32_t> ExifTiffStart(tagSTREAMCB* stream);
// The payload (after "Exif" and two zero bytes) of the first EXIF APP1 segment of the JPEG
// stream at its position; the position is put back. Nothing when the stream is no JPEG
// stream; an empty payload when it has no EXIF segment.
std::optional<std::vector<BYTE>> JpegExifPayload(tagSTREAMCB* stream);

class CVirtualIFD;
// The first directory at `offset` with the directories below it and, when it holds a JPEG
// thumbnail, the thumbnail directory chained after it; pixel-data and record tags of the
// first directory are left out. Null when the directory cannot be read.
std::unique_ptr<CVirtualIFD> ExifReadMainDirectories(TiffStreamReader& reader, uint32_t offset);

class CExifData;
// Reads the EXIF block of a stream over an EXIF block (with or without its "Exif" prefix), a
// TIFF structure or a JPEG file, from its position, which is put back. 0 with the block, a
// negative KbaError code without.
int ExifLoadAny(tagSTREAMCB* stream, std::unique_ptr<CExifData>& exif);
