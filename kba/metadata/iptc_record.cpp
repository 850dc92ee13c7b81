// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/iptc_record.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "kba/kim/image_object.h"
#include "kba/metadata/image_resources.h"
#include "kba/kim_metadata.h"

namespace {

constexpr BYTE kTagMarker = 0x1C;
constexpr uint16_t kIptcResource = 0x0404;
constexpr char kPhotoshopPrefix[] = "Photoshop 3.0";  // followed by its zero byte
constexpr size_t kPrefixSize = sizeof(kPhotoshopPrefix);
constexpr size_t kMaxSegmentData = 65533;
// Lengths of this size or more need the extended form.
constexpr uint32_t kExtendedLength = 0x8000;

uint32_t BigEndian(const BYTE* bytes, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

void PutBigEndian(std::vector<BYTE>& out, uint32_t value, size_t count) {
  for (size_t i = count; i-- > 0;) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Parses one dataset at `at`; answers the position after it, or 0 when there is none.
size_t ParseDataSet(const BYTE* bytes, size_t size, size_t at, PhotoInfo& info) {
  if (at + 5 > size || bytes[at] != kTagMarker) return 0;
  IPTCDataSet dataset;
  dataset.record = bytes[at + 1];
  dataset.dataset = bytes[at + 2];
  uint32_t length = BigEndian(bytes + at + 3, 2);
  size_t data_at = at + 5;
  if (length & kExtendedLength) {
    const size_t length_size = length & 0x7FFF;
    if (length_size == 0 || length_size > 4 || data_at + length_size > size) return 0;
    length = BigEndian(bytes + data_at, length_size);
    data_at += length_size;
  }
  if (length > size - data_at) return 0;
  dataset.data.assign(bytes + data_at, bytes + data_at + length);
  info.datasets.push_back(std::move(dataset));
  return data_at + length;
}

}  // namespace

std::unique_ptr<PhotoInfo> IPTCParseBlock(const BYTE* bytes, uint32_t size) {
  if (!bytes || size <= 4) return nullptr;
  try {
    auto info = std::make_unique<PhotoInfo>();
    // Datasets follow one another; padding or anything else after them ends the block.
    for (size_t at = 0; (at = ParseDataSet(bytes, size, at, *info)) != 0;) {
    }
    return info->datasets.empty() ? nullptr : std::move(info);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int KimJpegIsPhotoshopSegment(const BYTE* data, uint32_t length) {
  return data && length > 13 && std::memcmp(data, kPhotoshopPrefix, kPrefixSize) == 0 ? 1 : 0;
}

std::unique_ptr<PhotoInfo> KimIPTCFromImageResources(const BYTE* data, uint32_t length, uint32_t start) {
  if (!data) return nullptr;
  std::unique_ptr<PhotoInfo> info;
  std::vector<BYTE> others;
  try {
    for (std::optional<ImageResource> resource = ImageResourceAt(data, length, start); resource;
         resource = ImageResourceAt(data, length, resource->end)) {
      if (resource->id == kIptcResource && !info) {
        info = IPTCParseBlock(resource->data, resource->size);
        continue;
      }
      others.insert(others.end(), data + resource->start, data + resource->end);
    }
    if (info) info->other_resources = std::move(others);
    return info;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<PhotoInfo> KimIPTCFromPhotoshopSegment(const BYTE* data, uint32_t length) {
  if (!KimJpegIsPhotoshopSegment(data, length)) return nullptr;
  return KimIPTCFromImageResources(data, length, kPrefixSize);
}

bool KimUpdateIptcResource(const BYTE* data, uint32_t length, const PhotoInfo& iptc, std::vector<BYTE>& updated) {
  std::vector<BYTE> resource;
  if (!iptc.datasets.empty() && !iptc.Serialize(resource, false)) return false;
  try {
    std::vector<BYTE> out;
    bool replaced = false;
    size_t end = 0;
    for (std::optional<ImageResource> found = data ? ImageResourceAt(data, length, 0) : std::nullopt; found;
         found = ImageResourceAt(data, length, found->end)) {
      if (found->id == kIptcResource && !replaced) {
        out.insert(out.end(), resource.begin(), resource.end());
        replaced = true;
      } else {
        out.insert(out.end(), data + found->start, data + found->end);
      }
      end = found->end;
    }
    if (!replaced) out.insert(out.end(), resource.begin(), resource.end());
    if (data) out.insert(out.end(), data + end, data + length);
    updated = std::move(out);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool PhotoInfo::Serialize(std::vector<BYTE>& bytes, bool bare) const {
  if (datasets.empty()) return false;
  try {
    std::vector<BYTE> block;
    for (const IPTCDataSet& dataset : datasets) {
      block.insert(block.end(), {kTagMarker, dataset.record, dataset.dataset});
      const auto length = static_cast<uint32_t>(dataset.data.size());
      if (length >= kExtendedLength) {
        PutBigEndian(block, kExtendedLength | 4, 2);
        PutBigEndian(block, length, 4);
      } else {
        PutBigEndian(block, length, 2);
      }
      block.insert(block.end(), dataset.data.begin(), dataset.data.end());
    }
    if (bare) {
      bytes = std::move(block);
      return true;
    }
    std::vector<BYTE> resource(std::begin(kImageResourceSignature), std::end(kImageResourceSignature));
    PutBigEndian(resource, kIptcResource, 2);
    resource.insert(resource.end(), {0, 0});  // an empty name, padded to an even size
    PutBigEndian(resource, static_cast<uint32_t>(block.size()), 4);
    resource.insert(resource.end(), block.begin(), block.end());
    if (block.size() % 2) resource.push_back(0);
    bytes = std::move(resource);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool PhotoInfo::BuildJpegSegment(std::vector<BYTE>& segment) const {
  std::vector<BYTE> resource;
  if (!datasets.empty() && !Serialize(resource, false)) return false;
  if (resource.empty() && other_resources.empty()) return false;
  try {
    std::vector<BYTE> out(kPhotoshopPrefix, kPhotoshopPrefix + kPrefixSize);
    out.insert(out.end(), other_resources.begin(), other_resources.end());
    out.insert(out.end(), resource.begin(), resource.end());
    if (out.size() > kMaxSegmentData) return false;
    segment = std::move(out);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

PhotoInfo* KbaIPTCGetDataPtr(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object ? object->iptc_data : nullptr;
}
