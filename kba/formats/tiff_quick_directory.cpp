// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/tiff_quick_directory.h"

#include <cstring>
#include <set>

namespace {

// Reads a TIFF's header and first directory without libtiff and answers questions about single
// tags. The constructor checks the header, then loads the entries and the link to the next
// directory; a failed check ends in KimFail. The lookups work on the loaded entries and go back to
// the stream for values too long for an entry, so they move its position. File offsets count from
// start_, which lets a TIFF lie inside a larger stream.
constexpr uint32_t kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
// More directories than any real file chains; counting stops there.
constexpr int kLargestDirectoryCount = 65535;

// An unknown type has size 0, which makes Bytes return an empty vector for it.
uint32_t TypeSize(uint16_t type) { return type < std::size(kTypeSizes) ? kTypeSizes[type] : 0; }

}  // namespace

uint32_t TiffQuickDirectory::Get16(const uint8_t* b) const {
  return LoadU16(b, big_);
}

uint32_t TiffQuickDirectory::Get32(const uint8_t* b) const {
  return LoadU32(b, big_);
}

TiffQuickDirectory::TiffQuickDirectory(CodecStream& stream, int64_t start, uint16_t magic)
    : stream_(stream), start_(start), size_(stream.BytesAfter(start)) {
  uint8_t header[8];
  if (size_ < 8) KimFail(kKbaWrongFormat);
  stream_.SeekTo(start_);
  stream_.Read(header, sizeof header);
  if (std::memcmp(header, "II", 2) != 0 && std::memcmp(header, "MM", 2) != 0) KimFail(kKbaWrongFormat);
  // Must be set before the first Get16 or Get32, which both read in this byte order.
  big_ = header[0] == 'M';
  if (Get16(header + 2) != magic) KimFail(kKbaWrongFormat);
  first_offset_ = Get32(header + 4);
  // The first directory can't overlap the 8-byte header and needs room for its 2-byte entry count.
  if (first_offset_ < 8 || first_offset_ + int64_t{2} > size_) KimFail(kKbaReadError);
  stream_.SeekTo(start_ + first_offset_);
  uint8_t count_bytes[2];
  stream_.Read(count_bytes, 2);
  const uint32_t count = Get16(count_bytes);
  std::vector<uint8_t> table(static_cast<size_t>(count) * 12 + 4);
  if (first_offset_ + 2 + int64_t{12} * count > size_) KimFail(kKbaReadError);
  stream_.Read(table.data(), static_cast<int64_t>(count) * 12);
  // A file that ends right after the entries is accepted; next_offset_ is then left as it was.
  if (first_offset_ + 6 + int64_t{12} * count <= size_) {
    stream_.Read(table.data() + count * 12, 4);
    next_offset_ = Get32(table.data() + count * 12);
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = table.data() + i * 12;
    TiffQuickEntry entry;
    entry.type = static_cast<uint16_t>(Get16(e + 2));
    entry.count = Get32(e + 4);
    // The same four bytes are kept both raw and as an offset, since only the value's length tells
    // which they are.
    std::memcpy(entry.inline_bytes, e + 8, 4);
    entry.offset = Get32(e + 8);
    entries_.emplace(static_cast<uint16_t>(Get16(e)), entry);
  }
}

std::optional<uint32_t> TiffQuickDirectory::Number(uint16_t tag) const {
  const auto found = entries_.find(tag);
  if (found == entries_.end() || found->second.count == 0) return std::nullopt;
  const uint16_t type = found->second.type;
  if (type != 1 && type != 3 && type != 4) return std::nullopt;
  // Several values (BitsPerSample of colour files) lie outside the entry; the first counts.
  const std::vector<uint8_t> bytes = Bytes(tag);
  if (bytes.size() < TypeSize(type)) return std::nullopt;
  return type == 1 ? bytes[0] : type == 3 ? Get16(bytes.data()) : Get32(bytes.data());
}

std::optional<double> TiffQuickDirectory::Rational(uint16_t tag) const {
  const auto found = entries_.find(tag);
  if (found == entries_.end() || found->second.type != 5) return std::nullopt;
  const std::vector<uint8_t> bytes = Bytes(tag);
  // A zero denominator gives no value; 720000 over 10000 gives 72.0.
  if (bytes.size() < 8 || Get32(bytes.data() + 4) == 0) return std::nullopt;
  return static_cast<double>(Get32(bytes.data())) / Get32(bytes.data() + 4);
}

std::vector<uint8_t> TiffQuickDirectory::Bytes(uint16_t tag) const {
  const auto found = entries_.find(tag);
  if (found == entries_.end()) return {};
  const TiffQuickEntry& e = found->second;
  const int64_t length = int64_t{TypeSize(e.type)} * e.count;
  // Up to four bytes sit in the entry itself. Three shorts make 6 bytes and are read at the offset
  // instead, or come back empty if they would pass the end of the file.
  if (length <= 4) return std::vector<uint8_t>(e.inline_bytes, e.inline_bytes + length);
  if (e.offset + length > size_) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  stream_.SeekTo(start_ + e.offset);
  stream_.Read(bytes.data(), length);
  return bytes;
}

int TiffQuickDirectory::CountDirectories() const {
  std::set<uint32_t> seen = {first_offset_};
  uint32_t next = next_offset_;
  // The set both counts and guards: a link back to a directory already seen fails to insert and
  // ends the walk.
  while (next != 0 && next + int64_t{2} <= size_ && seen.size() < kLargestDirectoryCount && seen.insert(next).second) {
    uint8_t count_bytes[2];
    stream_.SeekTo(start_ + next);
    stream_.Read(count_bytes, 2);
    // The link follows the entries: a directory at 8 with 10 entries has it at 8 + 2 + 120 = 130.
    // If the link lies past the end, the directory itself is still counted.
    const int64_t link = next + 2 + int64_t{12} * Get16(count_bytes);
    if (link + 4 > size_) break;
    uint8_t link_bytes[4];
    stream_.SeekTo(start_ + link);
    stream_.Read(link_bytes, 4);
    next = Get32(link_bytes);
  }
  return static_cast<int>(seen.size());
}
