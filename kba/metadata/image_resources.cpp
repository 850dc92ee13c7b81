// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/image_resources.h"

#include <algorithm>
#include <cstring>

#include "kba/metadata/exif_io.h"

// Parses one resource, checking each length against the block before using it; the result points
// into the caller's bytes, which must outlive it.
std::optional<ImageResource> ImageResourceAt(const BYTE* bytes, size_t size, size_t at) {
  if (at + 7 > size || std::memcmp(bytes + at, kImageResourceSignature, 4) != 0) return std::nullopt;
  const uint16_t id = ExifGet16(bytes + at + 4, true);
  // The length byte counts towards the padding: an empty name takes 2 bytes, a three-letter one 4.
  size_t name_size = 1 + bytes[at + 6];
  name_size += name_size % 2;
  const size_t size_at = at + 6 + name_size;
  if (size_at + 4 > size) return std::nullopt;
  const uint32_t data_size = ExifGet32(bytes + size_at, true);
  if (data_size > size - size_at - 4) return std::nullopt;
  // A last resource may lack its padding byte.
  const size_t end = std::min(size, size_at + 4 + data_size + data_size % 2);
  return ImageResource{at, end, id, bytes + size_at + 4, data_size};
}
