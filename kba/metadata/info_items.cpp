// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing metadata items of an image. A read asks the records in the order of
// the primary read source (1 EXIF, 2 IPTC, 4 XMP: the chosen one first, then the others in
// that order), then the values that the image and its file give, then the values restored
// from a cache block. A write goes to every record of the image that maps the item; when
// none of them exists, one record is made: XMP for texts, EXIF for other values, else IPTC.
// Items that other programs read from XMP (the rating) always go into an XMP packet as well.
#include "kba/metadata/info_items.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "kba/kim/image_object.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/info_container.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/primary_sources.h"
#include "kba/metadata/special_data.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"

namespace {

enum : uint32_t {
  kItemVoiceNote = 1,
  kItemHasCameraData = 2,
  kItemHasTextData = 3,
  kItemKeywords = 9,
  kItemDateTaken = 12,
  kItemDateDigitized = 13,
  kItemDpi = 55,
  kItemThumbnail = 89,
  kItemColourProfile = 90,
  kItemSignature = 92,
  kItemPageCount = 94,
  kItemFormat = 95,
  kItemKeptOrientation = 96,
  kItemWidth = 99,
  kItemHeight = 100,
  kItemDepth = 101,
  kItemIptcEncoding = 173,
  kItemFileCreated = 174,
  kItemFileModified = 175,
  kItemCaptureTime = 176,
  kItemIptcDateCreated = 182,
  kItemXmpCreateDate = 183,
};

constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagResolutionUnit = 296;
constexpr uint16_t kTagPixelWidth = 40962;
constexpr uint16_t kTagPixelHeight = 40963;
constexpr char kSignatureHeader[] = "Kelvo";  // with its zero byte
constexpr uint32_t kApp14 = 0xEE;

std::array<int, 3> ReadOrder() {
  const int primary = KimInfoGetPrimarySourceRead();
  std::array<int, 3> order = {kInfoSourceExif, kInfoSourceIptc, kInfoSourceXmp};
  const auto found = std::find(order.begin(), order.end(), primary);
  if (found != order.end()) std::rotate(order.begin(), found, found + 1);
  return order;
}

bool IsBlank(const InfoValue& value) {
  if (value.type == kInfoTypeText) return value.text.find_first_not_of(L" \t\r\n") == std::wstring::npos;
  if (value.type == kInfoTypeTextList) return value.list.empty();
  return false;
}

std::optional<InfoValue> ReadRecord(const InfoItemSpec& item, const InfoDataAccessContainer& container, int source) {
  if (source == kInfoSourceExif && container.exif) return InfoReadExif(item, *container.exif);
  // Keywords come from IPTC only while the option lets them.
  if (source == kInfoSourceIptc && container.iptc && (item.id != kItemKeywords || KimGetReadKeywordsFromIPTC()))
    return InfoReadIptc(item, *container.iptc);
  if (source == kInfoSourceXmp && container.xmp) return InfoReadXmp(item, *container.xmp);
  return std::nullopt;
}

std::optional<InfoValue> Typed(const InfoItemSpec& item, const std::optional<InfoValue>& value) {
  if (!value || IsBlank(*value)) return std::nullopt;
  return InfoConvert(*value, item.type);
}

// The maker note answers where no record does, or first of all when it is preferred.
std::optional<InfoValue> ReadRecords(const InfoItemSpec& item, const InfoDataAccessContainer& container) {
  const bool maker_note_first = KimGetPreferMakernoteOverExif() != 0;
  if (maker_note_first) {
    if (std::optional<InfoValue> typed = Typed(item, container.maker_notes.Read(item.id))) return typed;
  }
  for (int source : ReadOrder()) {
    if (std::optional<InfoValue> typed = Typed(item, ReadRecord(item, container, source))) return typed;
  }
  if (maker_note_first) return std::nullopt;
  return Typed(item, container.maker_notes.Read(item.id));
}

std::optional<InfoValue> PositiveInteger(int value) {
  if (value <= 0) return std::nullopt;
  return InfoValue::Integer(value);
}

std::optional<InfoValue> Dpi(const CExifData* exif) {
  const ExifEntry* resolution = exif ? exif->FindMainTag(kTagXResolution) : nullptr;
  if (!resolution || resolution->Number(1) == 0) return std::nullopt;
  double dpi = static_cast<double>(resolution->Number(0)) / resolution->Number(1);
  const ExifEntry* unit = exif->FindMainTag(kTagResolutionUnit);
  if (unit && unit->Number(0) == 3) dpi *= 2.54;
  return PositiveInteger(static_cast<int>(std::lround(dpi)));
}

bool HasSignature(const tagKimImage& image) {
  if (!image.special_data) return false;
  return std::any_of(image.special_data->blocks.begin(), image.special_data->blocks.end(),
                     [](const tagSpecialDataBlock& block) {
                       return (block.marker & 0xFF) == kApp14 && block.data.size() > sizeof kSignatureHeader &&
                              std::memcmp(block.data.data(), kSignatureHeader, sizeof kSignatureHeader) == 0;
                     });
}

// The description of an ICC profile ('desc' tag, of type desc or mluc); its numbers are big-endian.
std::optional<InfoValue> ProfileName(const BYTE* profile, size_t size) {
  constexpr size_t kHeader = 128;
  if (!profile || size < kHeader + 4) return std::nullopt;
  const uint32_t tags = ExifGet32(profile + kHeader, true);
  for (uint32_t i = 0; i < tags && kHeader + 4 + (i + 1) * 12ull <= size; ++i) {
    const BYTE* entry = profile + kHeader + 4 + i * 12;
    if (std::memcmp(entry, "desc", 4) != 0) continue;
    const uint64_t offset = ExifGet32(entry + 4, true);
    const uint64_t length = ExifGet32(entry + 8, true);
    if (offset + length > size || length < 12) return std::nullopt;
    const BYTE* data = profile + offset;
    if (std::memcmp(data, "desc", 4) == 0) {
      const uint64_t count = ExifGet32(data + 8, true);
      if (12 + count > length) return std::nullopt;
      return InfoValue::Text(InfoDecodeText(data + 12, count));
    }
    if (std::memcmp(data, "mluc", 4) == 0 && length >= 28) {
      const uint64_t text_length = ExifGet32(data + 20, true);
      const uint64_t text_offset = ExifGet32(data + 24, true);
      if (text_offset + text_length > length) return std::nullopt;
      std::wstring text;
      for (uint64_t k = 0; k + 1 < text_length; k += 2)
        text.push_back(static_cast<wchar_t>(ExifGet16(data + text_offset + k, true)));
      return InfoValue::Text(text);
    }
  }
  return std::nullopt;
}

std::optional<InfoValue> FileTimeItem(const std::wstring& path, bool created) {
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) return std::nullopt;
  FILETIME local;
  if (!FileTimeToLocalFileTime(created ? &attributes.ftCreationTime : &attributes.ftLastWriteTime, &local))
    return std::nullopt;
  return InfoValue::Time(local);
}

std::optional<InfoValue> CaptureTime(const InfoDataAccessContainer& container, const tagKimImage* image) {
  for (uint32_t id : {kItemDateTaken, kItemDateDigitized, kItemIptcDateCreated, kItemXmpCreateDate, kItemFileModified})
    if (std::optional<InfoValue> value = InfoReadItem(container, image, id)) return value;
  return std::nullopt;
}

// A whole number of the EXIF directory (the pixel dimensions).
std::optional<InfoValue> ExifNumber(const CExifData* exif, uint16_t tag) {
  const ExifEntry* entry = exif ? exif->FindExifTag(tag) : nullptr;
  if (!entry || entry->count == 0) return std::nullopt;
  return PositiveInteger(static_cast<int>(entry->Number(0)));
}

// The image's size, depth or page count from the container, else from the image itself; an
// image without pixels takes its size from the EXIF pixel dimensions.
std::optional<InfoValue> ImageNumber(uint32_t id, const InfoDataAccessContainer& container, const tagKimImage* image) {
  const BITMAPINFOHEADER* header = image ? image->header : nullptr;
  switch (id) {
    case kItemWidth:
      if (!container.width && !header) return ExifNumber(container.exif, kTagPixelWidth);
      return PositiveInteger(container.width ? container.width : header->biWidth);
    case kItemHeight:
      if (!container.height && !header) return ExifNumber(container.exif, kTagPixelHeight);
      return PositiveInteger(container.height ? container.height : std::abs(header->biHeight));
    case kItemDepth:
      return PositiveInteger(container.bits_per_pixel ? container.bits_per_pixel : header ? header->biBitCount : 0);
    default:
      return PositiveInteger(container.page_count ? container.page_count : image ? image->page_count + 1 : 0);
  }
}

// Items that no record holds: the image, its file and the container answer them.
std::optional<InfoValue> ComputedItem(uint32_t id, const InfoDataAccessContainer& container, const tagKimImage* image) {
  switch (id) {
    case kItemVoiceNote:
      return PositiveInteger(container.voice_note ? 1 : 0);
    case kItemHasCameraData:
      return PositiveInteger(container.exif ? 1 : 0);
    case kItemHasTextData:
      return PositiveInteger(container.iptc || container.xmp ? 1 : 0);
    case kItemDpi:
      return Dpi(container.exif);
    case kItemThumbnail:
      return PositiveInteger(container.exif && container.exif->Thumbnail() ? 1 : 0);
    case kItemColourProfile:
      return image ? ProfileName(image->icc_profile, static_cast<size_t>(std::max(image->icc_profile_size, 0)))
                   : std::nullopt;
    case kItemSignature:
      return PositiveInteger(
          (image && HasSignature(*image)) || (container.file_marks & kInfoFileMarkSignature) != 0 ? 1 : 0);
    case kItemFormat:
      return PositiveInteger(image ? static_cast<int>(image->format.format_id) : 0);
    case kItemKeptOrientation:
      return container.kept_orientation ? std::optional(InfoValue::Integer(*container.kept_orientation)) : std::nullopt;
    case kItemWidth:
    case kItemHeight:
    case kItemDepth:
    case kItemPageCount:
      return ImageNumber(id, container, image);
    case kItemIptcEncoding:
      return container.iptc ? std::optional(InfoValue::Integer(container.iptc->IsUtf8() ? 1 : 0)) : std::nullopt;
    case kItemFileCreated:
    case kItemFileModified:
      return FileTimeItem(container.path, id == kItemFileCreated);
    case kItemCaptureTime:
      return CaptureTime(container, image);
    default:
      return std::nullopt;
  }
}

// Makes the image's record of a kind when it has none.
template <typename Record>
Record& EnsureRecord(Record*& field) {
  if (!field) field = std::make_unique<Record>().release();  // the image owns its records
  return *field;
}

bool IsText(const InfoItemSpec& item) { return item.type == kInfoTypeText || item.type == kInfoTypeTextList; }

// Whether a value of the item is written into EXIF or IPTC: texts only while the options let
// texts go there.
bool ExifTakes(const InfoItemSpec& item) { return InfoExifHolds(item) && (!IsText(item) || KimGetWriteTextToEXIF()); }
bool IptcTakes(const InfoItemSpec& item) { return InfoIptcHolds(item) && (!IsText(item) || KimGetWriteTextToIPTC()); }

// Makes the one record that takes an item of an image without any record that maps it: texts
// go to XMP (which keeps every character), other values to EXIF (which keeps them exactly).
bool WriteNewRecord(tagKimImage& image, const InfoItemSpec& item, const InfoValue& value) {
  if (InfoXmpHolds(item) && (IsText(item) || !ExifTakes(item)))
    return InfoWriteXmp(item, EnsureRecord(image.xmp_data), &value);
  if (ExifTakes(item)) return InfoWriteExif(item, EnsureRecord(image.exif_data), &value);
  if (IptcTakes(item)) return InfoWriteIptc(item, EnsureRecord(image.iptc_data), &value);
  return false;
}

// Whether EXIF, which keeps ASCII only, would lose characters of the value.
bool NeedsMoreThanAscii(const InfoValue& value) {
  const auto ascii = [](const std::wstring& text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > 0 && c < 0x80; });
  };
  if (value.type == kInfoTypeText) return !ascii(value.text);
  return value.type == kInfoTypeTextList && !std::all_of(value.list.begin(), value.list.end(), ascii);
}

bool WriteExisting(tagKimImage& image, const InfoItemSpec& item, const InfoValue* value) {
  if (value && (item.flags & kInfoSpecXmpAlways)) EnsureRecord(image.xmp_data);
  bool written = false;
  bool kept_in_full = false;  // by a record that keeps every character
  bool ok = true;
  if (image.xmp_data && InfoXmpHolds(item)) {
    ok = InfoWriteXmp(item, *image.xmp_data, value) && ok;
    written = kept_in_full = true;
  }
  if (image.exif_data && ExifTakes(item)) {
    ok = InfoWriteExif(item, *image.exif_data, value) && ok;
    written = true;
  }
  if (image.iptc_data && IptcTakes(item)) {
    ok = InfoWriteIptc(item, *image.iptc_data, value) && ok;
    written = kept_in_full = true;
  }
  // The EXIF block of an image that has one keeps its keyword field in step, unless keywords
  // are not to be written into EXIF.
  if (image.exif_data && item.id == kItemKeywords && KimGetWriteKeywordsToEXIF())
    InfoWriteExifKeywords(*image.exif_data, value);
  if (!value) return ok;
  if (!written) return WriteNewRecord(image, item, *value);
  // A text that only the EXIF block took, and that it cannot keep, goes to XMP as well.
  if (!kept_in_full && InfoXmpHolds(item) && NeedsMoreThanAscii(*value))
    ok = InfoWriteXmp(item, EnsureRecord(image.xmp_data), value) && ok;
  return ok;
}

InfoDataAccessContainer& EnsureContainer(tagKimImage& image) {
  if (!image.metadata_container) image.metadata_container = std::make_unique<InfoDataAccessContainer>().release();
  InfoDataAccessContainer& container = *image.metadata_container;
  InfoDataAccessContainerAddRecords(&container, image);
  return container;
}

// Drops a value restored from the cache, so that the records answer from now on.
void ForgetCached(InfoDataAccessContainer& container, uint32_t id) {
  if (!container.cached || !container.cached->count(id)) return;
  auto copy = std::make_shared<std::map<uint32_t, InfoValue>>(*container.cached);
  copy->erase(id);
  container.cached = std::move(copy);
}

// Item 96 lives in the container only: the loader's orientation until the image is saved.
bool WriteKeptOrientation(InfoDataAccessContainer& container, const InfoValue* value) {
  container.kept_orientation.reset();
  const std::optional<InfoValue> orientation = value ? InfoConvert(*value, kInfoTypeInteger) : std::nullopt;
  if (orientation) container.kept_orientation = orientation->inline_value.integer;
  return !value || orientation.has_value();
}

}  // namespace

std::optional<InfoValue> InfoReadItem(const InfoDataAccessContainer& container, const tagKimImage* image, uint32_t id) {
  const std::optional<InfoItemSpec> item = InfoItemFor(id);
  if (!item) return std::nullopt;
  if (std::optional<InfoValue> value = ReadRecords(*item, container)) return value;
  if (std::optional<InfoValue> value = ComputedItem(id, container, image)) return value;
  if (container.cached) {
    const auto found = container.cached->find(id);
    if (found != container.cached->end()) return found->second;
  }
  return std::nullopt;
}

bool InfoWriteItem(tagKimImage& image, uint32_t id, const InfoValue* value) {
  const std::optional<InfoItemSpec> item = InfoItemFor(id);
  if (!item) return false;
  InfoDataAccessContainer& container = EnsureContainer(image);
  ForgetCached(container, id);
  if (id == kItemIptcEncoding)
    return !value || value->Number() != 1.0 || !image.iptc_data || image.iptc_data->ReencodeAsUtf8();
  if (id == kItemKeptOrientation) return WriteKeptOrientation(container, value);
  if (item->flags & kInfoSpecReadOnly) return false;
  std::optional<InfoValue> typed;
  if (value && !IsBlank(*value)) {
    typed = InfoConvert(*value, item->type);
    if (!typed) return false;
  }
  const bool ok = WriteExisting(image, *item, typed ? &*typed : nullptr);
  EnsureContainer(image);
  return ok;
}
