// SPDX-License-Identifier: GPL-3.0-or-later
// The first directory of a TIFF structure read without libtiff: its entries as they stand in
// the file, with values inside the file checked against its size. The quick information reader
// and the RAW hand-off use it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "kba/formats/codec_stream.h"

struct TiffQuickEntry {
  uint16_t type = 0;
  uint32_t count = 0;
  uint8_t inline_bytes[4] = {};
  uint32_t offset = 0;  // where the value lies when it does not fit the entry
};

class TiffQuickDirectory {
 public:
  // Reads the header and the first directory at the stream's position (which it leaves
  // anywhere); raises kKbaWrongFormat for a file that is not TIFF (or whose header's number is
  // not `magic`: camera profiles have their own), kKbaReadError when the directory is cut short.
  TiffQuickDirectory(CodecStream& stream, int64_t start, uint16_t magic = 42);

  bool Has(uint16_t tag) const { return entries_.count(tag) != 0; }
  // The first value of a BYTE, SHORT or LONG entry.
  std::optional<uint32_t> Number(uint16_t tag) const;
  // The first value of a RATIONAL entry; none for a zero denominator.
  std::optional<double> Rational(uint16_t tag) const;
  // The bytes of an entry (any type), empty when it is missing or does not lie in the file.
  std::vector<uint8_t> Bytes(uint16_t tag) const;
  // Directories in the chain from the first, at least 1; a loop ends the count.
  int CountDirectories() const;
  // The byte order of the values.
  bool BigEndian() const { return big_; }

 private:
  uint32_t Get16(const uint8_t* bytes) const;
  uint32_t Get32(const uint8_t* bytes) const;

  CodecStream& stream_;
  int64_t start_;
  int64_t size_;
  bool big_ = false;
  uint32_t first_offset_ = 0;
  uint32_t next_offset_ = 0;
  std::map<uint16_t, TiffQuickEntry> entries_;
};
