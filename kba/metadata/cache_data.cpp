// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/cache_data.h"

#include <cstring>

#include "kba/kim/image_object.h"
#include "kba/kim_info_support.h"
#include "kba/metadata/image_records.h"
#include "kba/metadata/info_container.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/text.h"

namespace {

constexpr char kMagic[4] = {'K', 'I', 'M', 'C'};
// Version 3 holds the item ids of the current item table (the creation dates, the genre and the
// auxiliary serial number left 97, 98, 103 and 106); blocks of the earlier numberings are
// refused, so that the disk cache reads their files again.
constexpr uint16_t kVersion = 3;
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntryHeaderSize = 12;
constexpr uint32_t kFormatItem = 95;

void Put16(std::vector<BYTE>& out, uint16_t value) {
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}

void Put32(std::vector<BYTE>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(value >> shift));
}

void Put64(std::vector<BYTE>& out, uint64_t value) {
  Put32(out, static_cast<uint32_t>(value));
  Put32(out, static_cast<uint32_t>(value >> 32));
}

uint32_t Get32(const BYTE* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

uint64_t Get64(const BYTE* at) { return Get32(at) | static_cast<uint64_t>(Get32(at + 4)) << 32; }

void PutText(std::vector<BYTE>& out, const std::wstring& text) {
  const std::string bytes = kp::WideToUtf16LEBytes(text, true);
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<BYTE> Payload(const InfoValue& value) {
  std::vector<BYTE> out;
  switch (value.type) {
    case kInfoTypeText:
      PutText(out, value.text);
      break;
    case kInfoTypeTextList:
      for (const std::wstring& member : value.list) PutText(out, member);
      Put16(out, 0);
      break;
    case kInfoTypeBlock:
      out = value.block;
      break;
    case kInfoTypeGPS:
      for (uint32_t part : {value.gps.degrees_numerator, value.gps.degrees_denominator, value.gps.minutes_numerator,
                            value.gps.minutes_denominator, value.gps.seconds_numerator, value.gps.seconds_denominator,
                            value.gps.reference})
        Put32(out, part);
      break;
    default:
      Put32(out, value.inline_value.rational.numerator);
      Put32(out, value.inline_value.rational.denominator);
      break;
  }
  return out;
}

void PutEntry(std::vector<BYTE>& out, uint32_t id, uint8_t type, const std::vector<BYTE>& payload) {
  Put32(out, id);
  out.push_back(type);
  out.insert(out.end(), 3, 0);
  Put32(out, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
}

// UTF-16LE texts each ended by a zero unit; false when the bytes do not end so.
bool SplitTexts(const BYTE* bytes, size_t length, std::vector<std::wstring>& texts) {
  if (length % 2 != 0) return false;
  size_t start = 0;
  for (size_t at = 0; at < length; at += 2) {
    if (bytes[at] || bytes[at + 1]) continue;
    texts.push_back(kp::Utf16LEBytesToWide(bytes + start, at - start));
    start = at + 2;
  }
  return start == length;
}

std::optional<InfoValue> ParseText(uint8_t type, const BYTE* bytes, size_t length) {
  std::vector<std::wstring> texts;
  if (!SplitTexts(bytes, length, texts)) return std::nullopt;
  if (type == kInfoTypeText) {
    if (texts.size() != 1) return std::nullopt;
    return InfoValue::Text(std::move(texts.front()));
  }
  if (texts.empty() || !texts.back().empty()) return std::nullopt;
  texts.pop_back();
  return InfoValue::List(std::move(texts));
}

std::optional<InfoValue> ParseValue(uint8_t type, const BYTE* bytes, size_t length) {
  if (type == kInfoTypeText || type == kInfoTypeTextList) return ParseText(type, bytes, length);
  if (type == kInfoTypeBlock) return InfoValue::Block(std::vector<BYTE>(bytes, bytes + length));
  if (type == kInfoTypeGPS) {
    if (length != sizeof(GPSCoordinate)) return std::nullopt;
    uint32_t parts[7];
    for (size_t i = 0; i < 7; ++i) parts[i] = Get32(bytes + 4 * i);
    return InfoValue::Gps(GPSCoordinate{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], parts[6]});
  }
  if (InfoIsBuffered(type) || length != 8) return std::nullopt;
  InfoValue value;
  value.type = type;
  value.inline_value.rational = {Get32(bytes), Get32(bytes + 4)};
  return value;
}

std::unique_ptr<KimSideFileRecord> ParseSideFile(const BYTE* bytes, size_t length) {
  std::vector<std::wstring> name;
  if (length < 16 || !SplitTexts(bytes + 16, length - 16, name) || name.size() != 1) return nullptr;
  auto record = std::make_unique<KimSideFileRecord>();
  record->kind = kKimSideFileXmp;
  const uint64_t time = Get64(bytes);
  record->last_write = FILETIME{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  record->size = Get64(bytes + 8);
  record->name = std::move(name.front());
  return record;
}

bool FitsItem(uint32_t id, uint8_t type, uint32_t previous) {
  if (id <= previous || id < kInfoFirstItem || id > kInfoLastItem) return false;
  int item_type = kInfoTypeNone;
  int flags = 0;
  return GetInfoFormatSpecification(id, &item_type, nullptr, &flags, nullptr) && item_type == type &&
         !(flags & kInfoSpecNotCached);
}

// Every cacheable item of the image, with the XMP side-car record it read.
CacheBlockContent ImageContent(const tagKimImage& image) {
  CacheBlockContent content;
  const InfoImageContainer records(image);
  const InfoDataAccessContainer& container = records.Get();
  for (uint32_t id = kInfoFirstItem; id <= kInfoLastItem; ++id) {
    int flags = 0;
    if (!GetInfoFormatSpecification(id, nullptr, nullptr, &flags, nullptr) || (flags & kInfoSpecNotCached)) continue;
    if (std::optional<InfoValue> value = InfoReadItem(container, &image, id))
      content.values.emplace(id, std::move(*value));
  }
  if (image.xmp_data && image.xmp_data->side_file)
    content.xmp_side_file = std::make_unique<KimSideFileRecord>(*image.xmp_data->side_file);
  return content;
}

// Gives a new image without pixels the content of a block.
void RestoreContent(tagKimImage& image, CacheBlockContent content, const wchar_t* path) {
  auto container = std::make_unique<InfoDataAccessContainer>();
  if (path) container->path = path;
  const auto format = content.values.find(kFormatItem);
  if (format != content.values.end())
    image.format.format_id = static_cast<uint32_t>(format->second.inline_value.integer);
  if (content.xmp_side_file) {
    auto xmp = std::make_unique<KimXMPData>();
    xmp->side_file = std::move(content.xmp_side_file);
    image.xmp_data = xmp.release();
    container->xmp = image.xmp_data;
  }
  container->cached = std::make_shared<const std::map<uint32_t, InfoValue>>(std::move(content.values));
  image.metadata_container = container.release();
  image.cache_data_source = std::make_unique<CCacheImageDataSource>().release();
}

}  // namespace

std::vector<BYTE> BuildCacheBlock(const CacheBlockContent& content) {
  std::vector<BYTE> out(kMagic, kMagic + 4);
  Put16(out, kVersion);
  Put16(out, 0);
  Put32(out, static_cast<uint32_t>(content.values.size() + (content.xmp_side_file ? 1 : 0)));
  Put32(out, 0);  // the length, set at the end
  for (const auto& [id, value] : content.values) PutEntry(out, id, value.type, Payload(value));
  if (const KimSideFileRecord* record = content.xmp_side_file.get()) {
    std::vector<BYTE> payload;
    Put64(payload, static_cast<uint64_t>(record->last_write.dwHighDateTime) << 32 | record->last_write.dwLowDateTime);
    Put64(payload, record->size);
    PutText(payload, record->name);
    PutEntry(out, kCacheSideFileEntry, kInfoTypeBlock, payload);
  }
  const auto length = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<BYTE>(length >> (8 * i));
  return out;
}

std::optional<CacheBlockContent> ParseCacheBlock(const BYTE* block, size_t length) {
  if (!block || length < kHeaderSize || std::memcmp(block, kMagic, 4) != 0) return std::nullopt;
  if ((block[4] | block[5] << 8) != kVersion || Get32(block + 12) != length) return std::nullopt;
  const uint32_t count = Get32(block + 8);
  CacheBlockContent content;
  size_t at = kHeaderSize;
  uint32_t previous = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (length - at < kEntryHeaderSize) return std::nullopt;
    const uint32_t id = Get32(block + at);
    const uint8_t type = block[at + 4];
    const uint32_t size = Get32(block + at + 8);
    at += kEntryHeaderSize;
    if (size > length - at) return std::nullopt;
    if (id == kCacheSideFileEntry && !content.xmp_side_file) {
      content.xmp_side_file = ParseSideFile(block + at, size);
      if (!content.xmp_side_file) return std::nullopt;
    } else {
      std::optional<InfoValue> value = FitsItem(id, type, previous) ? ParseValue(type, block + at, size) : std::nullopt;
      if (!value) return std::nullopt;
      content.values.emplace(id, std::move(*value));
      previous = id;
    }
    at += size;
  }
  if (at != length) return std::nullopt;
  return content;
}

int KimInfoGetCacheData(HIMAGE image, BYTE* buffer, int* size) try {
  if (!size) return 0;
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  const std::vector<BYTE> block = BuildCacheBlock(ImageContent(*object.Get()));
  if (!object->cache_data_source) object->cache_data_source = std::make_unique<CCacheImageDataSource>().release();
  const int capacity = *size;
  *size = static_cast<int>(block.size());
  if (!buffer) return 1;
  if (capacity < *size) return 0;
  std::memcpy(buffer, block.data(), block.size());
  return 1;
} catch (...) {
  return 0;
}

void KimInfoDestroyCacheData(HIMAGE image) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return;
  delete object->cache_data_source;
  object->cache_data_source = nullptr;
  if (object->metadata_container) object->metadata_container->cached.reset();
}

int KimInfoHasCacheData(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object && object->cache_data_source ? 1 : 0;
}

HIMAGE KimInfoCreateImageFromCacheData(const BYTE* block, int length, const wchar_t* path, int* changed) try {
  if (changed) *changed = 0;
  if (!block || length <= 0) return 0;
  std::optional<CacheBlockContent> content = ParseCacheBlock(block, static_cast<size_t>(length));
  if (!content) return 0;
  tagKimImage* object = KimNewImageObject();
  if (!object) return 0;
  KimImageRef image(KimHandleOf(object));
  RestoreContent(*object, std::move(*content), path);
  if (path && KimInfoCheckExternalDataFilesChanged(path, image.Get(), 0)) {
    if (changed) *changed = 1;
    return 0;
  }
  return image.Detach();
} catch (...) {
  return 0;
}
