// SPDX-License-Identifier: GPL-3.0-or-later
// The item layer of the metadata library: the table of every metadata item (1 to 185) with
// the EXIF tag, IPTC dataset and XMP property that hold it, one value type for all of them,
// and reading and writing an item in each kind of record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kba/kim_info.h"

class CExifData;
class PhotoInfo;
struct KimXMPData;
struct InfoDataAccessContainer;
struct tagKimImage;

// The directory of the EXIF block that holds a tag.
enum class ExifPlace : uint8_t { kNone, kMain, kExif, kGps };
// How an XMP property holds its value; kFlash is the flash structure, whose fields hold the
// bits of the EXIF flash value.
enum class XmpForm : uint8_t { kNone, kSimple, kLangAlt, kBag, kSeq, kDate, kGps, kFlash };

// Display formats (InfoItemDetails::format).
enum : uint8_t {
  kInfoFormatPlain = 0,
  kInfoFormatEnum = 1,  // an integer shown by its name
  kInfoFormatMillimetres = 3,
  kInfoFormatEv = 4,
  kInfoFormatDpi = 5,
  kInfoFormatFNumber = 6,
  kInfoFormatExposure = 7,
  kInfoFormatMetres = 8,
  kInfoFormatYesNo = 10,
};

// A flag of the item table that stays inside the metadata layer: the item is written into the
// XMP packet whatever other records the image has, and a packet is made for it where the image
// has none, because other programs look for it there (the rating). The other records that map
// it are kept in step where the image has them.
constexpr int kInfoSpecXmpAlways = 0x0100;

// What every item has but the names of its XMP place.
struct InfoItemFields {
  uint32_t id;
  uint8_t type;    // kInfoType...
  uint8_t format;  // kInfoFormat...
  int flags;       // kInfoSpec...
  ExifPlace exif_place;
  uint16_t exif_tag;
  uint8_t iptc_dataset;  // record 2; 0 for none
  XmpForm xmp_form;
};

// One row of the item table: constant data, so the table needs no building when the library
// loads. Its XMP place is named by string constants.
struct InfoItemRow : InfoItemFields {
  const char* xmp_namespace;
  const char* xmp_property;
};

// An item as the readers and writers take it: a row of the table, or a custom field's row with
// the XMP place the custom fields file gives.
struct InfoItemSpec : InfoItemFields {
  std::string xmp_namespace;
  std::string xmp_property;
};

// The row of an id, or null.
const InfoItemRow* InfoFindItem(uint32_t id);
// The row of a custom field (its XMP property from the custom fields file), or nothing when the
// field is not defined.
std::optional<InfoItemSpec> InfoCustomFieldItem(uint32_t id);
// The row of an id with a custom field's definition filled in; nothing for an unknown id.
std::optional<InfoItemSpec> InfoItemFor(uint32_t id);
// Bytes of an inline value of a type (0 for buffered types).
uint32_t InfoInlineSize(uint8_t type);
bool InfoIsBuffered(uint8_t type);

// One value of any item type.
struct InfoValue {
  uint8_t type = kInfoTypeNone;
  decltype(InfoItemDetails::value) inline_value = {};
  std::wstring text;
  std::vector<std::wstring> list;
  std::vector<BYTE> block;
  GPSCoordinate gps = {};

  static InfoValue Text(std::wstring value);
  static InfoValue List(std::vector<std::wstring> value);
  static InfoValue Integer(int32_t value);
  static InfoValue Float(float value);
  static InfoValue Rational(uint32_t numerator, uint32_t denominator);
  static InfoValue SRational(int32_t numerator, int32_t denominator);
  static InfoValue Time(FILETIME value);
  static InfoValue Gps(const GPSCoordinate& value);
  static InfoValue Block(std::vector<BYTE> value);

  // The value as a number (texts parsed); nothing for lists, blocks and GPS values.
  std::optional<double> Number() const;
  // Bytes the value takes in a caller buffer (0 for inline values).
  uint32_t BufferSize() const;
  // Copies a buffered value into a caller buffer of `capacity` bytes; a text is cut to fit,
  // other values must fit. False when they do not.
  bool CopyTo(void* buffer, uint32_t capacity) const;
};

// The value of the caller's descriptor (and buffer for buffered types), or nothing for a
// buffered type without data.
std::optional<InfoValue> InfoValueFromDetails(const InfoItemDetails& details, const void* buffer);
// The value converted to a type, or nothing when it cannot be.
std::optional<InfoValue> InfoConvert(const InfoValue& value, uint8_t type);

// FILETIME of a wall-clock time (no zone conversion: the times of metadata are local times).
std::optional<FILETIME> InfoTimeFromParts(int year, int month, int day, int hour, int minute, int second);
bool InfoTimeToParts(FILETIME time, SYSTEMTIME& parts);
// The members of a list joined with a separator; a text item that a record keeps as several
// members (bylines, creators) reads as its members joined with kInfoMemberSeparator.
std::wstring InfoJoin(const std::vector<std::wstring>& list, std::wstring_view separator);
inline constexpr wchar_t kInfoMemberSeparator[] = L"; ";
// Text of bytes that are UTF-8 when valid, else Latin-1; trailing zeros and blanks dropped.
std::wstring InfoDecodeText(const BYTE* bytes, size_t count);

// Reading and writing an item in one record; a null value removes it. Reads answer nothing
// when the record does not hold the item; writes answer false when the record cannot hold it.
std::optional<InfoValue> InfoReadExif(const InfoItemSpec& item, const CExifData& exif);
bool InfoWriteExif(const InfoItemSpec& item, CExifData& exif, const InfoValue* value);
// Keeps the EXIF block's keyword field (XPKeywords of the first directory) at the keywords
// of a list value; a null or empty value removes it.
void InfoWriteExifKeywords(CExifData& exif, const InfoValue* value);
std::optional<InfoValue> InfoReadIptc(const InfoItemSpec& item, const PhotoInfo& iptc);
bool InfoWriteIptc(const InfoItemSpec& item, PhotoInfo& iptc, const InfoValue* value);
std::optional<InfoValue> InfoReadXmp(const InfoItemSpec& item, const KimXMPData& xmp);
bool InfoWriteXmp(const InfoItemSpec& item, KimXMPData& xmp, const InfoValue* value);

// Whether a record kind can hold the item.
bool InfoExifHolds(const InfoItemSpec& item);
bool InfoIptcHolds(const InfoItemSpec& item);
bool InfoXmpHolds(const InfoItemSpec& item);

// Reads an item through a container (records in the order of the primary read source, then
// the values the container keeps itself). Nothing when no source has it.
// The image (may be null) answers the items that come from the image object itself.
std::optional<InfoValue> InfoReadItem(const InfoDataAccessContainer& container, const tagKimImage* image, uint32_t id);
// Writes (or removes, for a null value) an item into every record of the image that maps it,
// making a record where none that maps it exists. False when the item cannot be written.
bool InfoWriteItem(tagKimImage& image, uint32_t id, const InfoValue* value);

struct tagKimLoadContext;
// After a load, when automatic rotation is on and the context's metadata give an orientation
// (item 28) of 5 to 8, exchanges the context's width and height and its two resolutions; the
// image itself is not touched.
void KimAutoRotateByExif(tagKimLoadContext* context);
