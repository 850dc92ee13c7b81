// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/signature_blocks.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "kba/metadata/exif_io.h"

namespace {

constexpr BYTE kSignatureMarker = 0xEE;
constexpr BYTE kFirstLowerMarker = 0xE0;
constexpr char kPrefix[] = {'K', 'e', 'l', 'v', 'o', '\0'};
constexpr size_t kPrefixSize = sizeof kPrefix;
constexpr size_t kPayloadHeader = 8;  // the prefix and two zero bytes
constexpr uint16_t kTagPreviewBlock = 50776;
constexpr uint16_t kTagReservedArea = 3;
constexpr size_t kMaxDirectories = 1024;

// One segment after the start of image: its marker, where it starts and its whole size.
struct Segment {
  BYTE marker = 0;
  size_t start = 0;
  size_t size = 0;
};

// The leading segments with markers FF E0 and up, and where the first lower marker starts;
// nullopt for no JPEG file or a segment that runs past the end.
struct LeadingSegments {
  std::vector<Segment> segments;
  size_t rest = 0;
};

std::optional<LeadingSegments> ReadLeadingSegments(const std::vector<BYTE>& file) {
  if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8) return std::nullopt;
  LeadingSegments leading;
  size_t at = 2;
  while (true) {
    if (at + 4 > file.size() || file[at] != 0xFF) return std::nullopt;
    const BYTE marker = file[at + 1];
    if (marker < kFirstLowerMarker) break;
    const size_t size = 2 + static_cast<size_t>(ExifGet16(&file[at + 2], true));
    if (size < 4 || at + size > file.size()) return std::nullopt;
    leading.segments.push_back({marker, at, size});
    at += size;
  }
  leading.rest = at;
  return leading;
}

bool IsSignatureSegment(const std::vector<BYTE>& file, const Segment& segment, bool exact) {
  if (segment.marker != kSignatureMarker || segment.size < 4 + kPrefixSize) return false;
  const BYTE* payload = &file[segment.start + 4];
  if (exact) return std::memcmp(payload, kPrefix, kPrefixSize) == 0 && segment.size > 4 + kPayloadHeader;
  return std::equal(payload, payload + kPrefixSize, kPrefix,
                    [](BYTE a, char b) { return std::tolower(a) == std::tolower(static_cast<unsigned char>(b)); });
}

// Reads values with the byte order of a TIFF header, refusing reads past the end.
class TiffBytes {
 public:
  explicit TiffBytes(const std::vector<BYTE>& file) : file_(file) {}
  bool ReadHeader(uint32_t& first_directory) {
    if (file_.size() < 8) return false;
    if (file_[0] == 'I' && file_[1] == 'I') {
      big_ = false;
    } else if (file_[0] == 'M' && file_[1] == 'M') {
      big_ = true;
    } else {
      return false;
    }
    uint16_t magic = 0;
    return Get16(2, magic) && magic == 42 && Get32(4, first_directory);
  }
  bool Get16(uint64_t at, uint16_t& value) const {
    if (at + 2 > file_.size()) return false;
    value = ExifGet16(&file_[at], big_);
    return true;
  }
  bool Get32(uint64_t at, uint32_t& value) const {
    if (at + 4 > file_.size()) return false;
    value = ExifGet32(&file_[at], big_);
    return true;
  }

 private:
  const std::vector<BYTE>& file_;
  bool big_ = false;
};

// The value field (an offset for data longer than four bytes) of the first entry with the tag
// in the directory at `directory`.
std::optional<uint32_t> EntryValue(const TiffBytes& bytes, uint32_t directory, uint16_t tag) {
  uint16_t count = 0;
  if (!bytes.Get16(directory, count) || count == 0) return std::nullopt;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = directory + 2 + 12ull * i;
    uint16_t entry_tag = 0;
    uint32_t value = 0;
    if (!bytes.Get16(entry, entry_tag) || !bytes.Get32(entry + 8, value)) return std::nullopt;
    if (entry_tag == tag) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<BYTE>> KimJpegWithSignature(const std::vector<BYTE>& file, const std::vector<BYTE>* signature) {
  const auto leading = ReadLeadingSegments(file);
  if (!leading) return std::nullopt;
  std::vector<BYTE> result(file.begin(), file.begin() + 2);
  for (const Segment& segment : leading->segments) {
    if (IsSignatureSegment(file, segment, false)) continue;
    result.insert(result.end(), file.begin() + segment.start, file.begin() + segment.start + segment.size);
  }
  if (signature) {
    const size_t length = signature->size() + kPayloadHeader + 2;
    if (length > 0xFFFF) return std::nullopt;
    result.insert(result.end(), {0xFF, kSignatureMarker, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length)});
    result.insert(result.end(), kPrefix, kPrefix + kPrefixSize);
    result.insert(result.end(), {0, 0});
    result.insert(result.end(), signature->begin(), signature->end());
  }
  result.insert(result.end(), file.begin() + leading->rest, file.end());
  return result;
}

std::vector<BYTE> KimJpegSignature(const std::vector<BYTE>& file) {
  const auto leading = ReadLeadingSegments(file);
  if (!leading) return {};
  for (const Segment& segment : leading->segments) {
    if (!IsSignatureSegment(file, segment, true)) continue;
    return {file.begin() + segment.start + 4 + kPayloadHeader, file.begin() + segment.start + segment.size};
  }
  return {};
}

std::optional<KimTiffSignatureArea> KimFindTiffSignatureArea(const std::vector<BYTE>& file) {
  TiffBytes bytes(file);
  uint32_t directory = 0;
  if (!bytes.ReadHeader(directory)) return std::nullopt;
  const auto block = EntryValue(bytes, directory, kTagPreviewBlock);
  if (!block) return std::nullopt;
  uint16_t entries = 0;
  if (!bytes.Get16(*block, entries) || entries == 0) return std::nullopt;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint64_t entry = *block + 2ull + 12ull * i;
    uint16_t tag = 0;
    uint32_t count = 0;
    uint32_t offset = 0;
    if (!bytes.Get16(entry, tag) || !bytes.Get32(entry + 4, count) || !bytes.Get32(entry + 8, offset)) {
      return std::nullopt;
    }
    if (tag != kTagReservedArea) continue;
    const uint64_t start = static_cast<uint64_t>(*block) + offset;
    if (count < 4 || start + count > file.size()) return std::nullopt;
    return KimTiffSignatureArea{static_cast<uint32_t>(start), count};
  }
  return std::nullopt;
}

std::vector<BYTE> KimTiffSignature(const std::vector<BYTE>& file, const KimTiffSignatureArea& area) {
  const BYTE* at = &file[area.offset];
  const uint32_t length = ExifGet32(at, false);
  if (length == 0 || length > area.length - 4 || length > 0x7FFFFFFF) return {};
  return {at + 4, at + 4 + length};
}

std::vector<std::vector<uint16_t>> KimTiffDirectoryTags(const std::vector<BYTE>& file) {
  TiffBytes bytes(file);
  uint32_t directory = 0;
  std::vector<std::vector<uint16_t>> directories;
  if (!bytes.ReadHeader(directory)) return directories;
  std::set<uint32_t> seen;
  while (directory != 0 && directories.size() < kMaxDirectories && seen.insert(directory).second) {
    uint16_t count = 0;
    if (!bytes.Get16(directory, count)) break;
    std::vector<uint16_t> tags;
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t tag = 0;
      if (!bytes.Get16(directory + 2 + 12ull * i, tag)) break;
      tags.push_back(tag);
    }
    directories.push_back(std::move(tags));
    if (!bytes.Get32(directory + 2 + 12ull * count, directory)) break;
  }
  return directories;
}
