// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/exif_io.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"

namespace {

// No EXIF structure holds more than this in values and directories.
constexpr uint64_t kReadBudget = 64ull << 20;

constexpr BYTE kExifPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};

// Bytes of each number that byte order turns around in a value of the type.
uint32_t SwapUnit(uint16_t type) {
  switch (type) {
    case 3:
    case 8:
      return 2;
    case 4:
    case 5:
    case 9:
    case 10:
    case 11:
    case 13:
      return 4;
    case 12:
      return 8;
    default:
      return 1;
  }
}

uint32_t Tell(tagSTREAMCB* stream) { return stream->tell(stream); }

bool ReadExact(tagSTREAMCB* stream, void* buffer, int32_t count) {
  return stream->read(stream, buffer, count) == count;
}

// Walks the JPEG markers after the start-of-image marker up to the scan; answers the EXIF
// payload of the first EXIF APP1 segment or an empty one.
std::vector<BYTE> FindExifSegment(tagSTREAMCB* stream) {
  for (;;) {
    BYTE marker[2];
    if (!ReadExact(stream, marker, 2) || marker[0] != 0xFF) return {};
    while (marker[1] == 0xFF)
      if (!ReadExact(stream, &marker[1], 1)) return {};
    if (marker[1] == 0xD9 || marker[1] == 0xDA) return {};
    if (marker[1] == 0x01 || (marker[1] >= 0xD0 && marker[1] <= 0xD7)) continue;
    BYTE length_bytes[2];
    if (!ReadExact(stream, length_bytes, 2)) return {};
    const int32_t length = ExifGet16(length_bytes, true) - 2;
    if (length < 0) return {};
    if (marker[1] == 0xE1 && length > 6) {
      std::vector<BYTE> data(static_cast<size_t>(length));
      if (!ReadExact(stream, data.data(), length)) return {};
      if (std::memcmp(data.data(), kExifPrefix, 6) == 0) return std::vector<BYTE>(data.begin() + 6, data.end());
      continue;
    }
    if (stream->seek(stream, length, 1) != 0) return {};
  }
}

}  // namespace

uint16_t ExifGet16(const BYTE* bytes, bool big_endian) {
  return big_endian ? static_cast<uint16_t>(bytes[0] << 8 | bytes[1]) : static_cast<uint16_t>(bytes[1] << 8 | bytes[0]);
}

uint32_t ExifGet32(const BYTE* bytes, bool big_endian) {
  const uint32_t high = ExifGet16(bytes + (big_endian ? 0 : 2), big_endian);
  const uint32_t low = ExifGet16(bytes + (big_endian ? 2 : 0), big_endian);
  return high << 16 | low;
}

void ExifPut16(BYTE* bytes, uint16_t value, bool big_endian) {
  bytes[big_endian ? 0 : 1] = static_cast<BYTE>(value >> 8);
  bytes[big_endian ? 1 : 0] = static_cast<BYTE>(value);
}

void ExifPut32(BYTE* bytes, uint32_t value, bool big_endian) {
  ExifPut16(bytes + (big_endian ? 0 : 2), static_cast<uint16_t>(value >> 16), big_endian);
  ExifPut16(bytes + (big_endian ? 2 : 0), static_cast<uint16_t>(value), big_endian);
}

void ExifSwapValue(std::vector<BYTE>& data, uint16_t type, bool big_endian) {
  const uint32_t unit = SwapUnit(type);
  if (unit == 1 || big_endian == (std::endian::native == std::endian::big)) return;
  for (size_t at = 0; at + unit <= data.size(); at += unit) std::reverse(data.begin() + at, data.begin() + at + unit);
}

TiffStreamReader::TiffStreamReader(tagSTREAMCB* stream) : stream_(stream), budget_(kReadBudget) {
  start_ = Tell(stream);
  base_ = start_;
  if (stream->seek(stream, 0, 2) == 0) size_ = Tell(stream) > start_ ? Tell(stream) - start_ : 0;
  stream->seek(stream, static_cast<int32_t>(start_), 0);
}

TiffStreamReader::~TiffStreamReader() { stream_->seek(stream_, static_cast<int32_t>(start_), 0); }

void TiffStreamReader::Configure(uint32_t base, bool big_endian) {
  const uint64_t end = static_cast<uint64_t>(start_) + size_;
  base_ = base;
  size_ = base < end ? static_cast<uint32_t>(end - base) : 0;
  big_endian_ = big_endian;
}

bool TiffStreamReader::ReadHeader(uint32_t& first_directory) {
  const std::optional<std::vector<BYTE>> header = Read(0, 8);
  if (!header) return false;
  const BYTE* bytes = header->data();
  if (bytes[0] != bytes[1] || (bytes[0] != 'I' && bytes[0] != 'M')) return false;
  big_endian_ = bytes[0] == 'M';
  // TIFF files, and the HD Photo and JPEG XR container, which shares TIFF's directories.
  const uint16_t magic = ExifGet16(bytes + 2, big_endian_);
  const bool hd_photo = (magic & 0xFF) == 0xBC && (magic >> 8) <= 1;
  if (magic != 42 && !hd_photo) return false;
  first_directory = ExifGet32(bytes + 4, big_endian_);
  return true;
}

std::optional<std::vector<BYTE>> TiffStreamReader::Read(uint32_t offset, uint64_t count) {
  if (count > budget_ || offset > size_ || count > size_ - offset) return std::nullopt;
  if (static_cast<uint64_t>(base_) + offset > INT32_MAX) return std::nullopt;
  budget_ -= count;
  std::vector<BYTE> bytes(static_cast<size_t>(count));
  if (stream_->seek(stream_, static_cast<int32_t>(base_ + offset), 0) != 0) return std::nullopt;
  if (count > 0 && !ReadExact(stream_, bytes.data(), static_cast<int32_t>(count))) return std::nullopt;
  return bytes;
}

std::optional<uint32_t> ExifTiffStart(tagSTREAMCB* stream) {
  const uint32_t position = Tell(stream);
  BYTE head[6] = {};
  const bool read = ReadExact(stream, head, 6);
  stream->seek(stream, static_cast<int32_t>(position), 0);
  if (!read) return std::nullopt;
  if (std::memcmp(head, kExifPrefix, 6) == 0) return position + 6;
  if ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')) return position;
  return std::nullopt;
}

std::optional<std::vector<BYTE>> JpegExifPayload(tagSTREAMCB* stream) {
  const uint32_t position = Tell(stream);
  BYTE start[2] = {};
  std::optional<std::vector<BYTE>> payload;
  if (ReadExact(stream, start, 2) && start[0] == 0xFF && start[1] == 0xD8) payload = FindExifSegment(stream);
  stream->seek(stream, static_cast<int32_t>(position), 0);
  return payload;
}
