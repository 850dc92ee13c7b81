// SPDX-License-Identifier: GPL-3.0-or-later
// Items in the EXIF block: each item's tag in the main, EXIF or GPS directory, read into and
// written from the item value types. Texts are read as UTF-8 when valid, else as Latin-1,
// and written as ASCII (other characters become '?'); dates are "YYYY:MM:DD HH:MM:SS" local
// times; GPS positions are three rationals with a reference letter in the tag before them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "kba/metadata/exif_data.h"
#include "kba/metadata/info_items.h"
#include "platform/win/text.h"

namespace {

// Turns EXIF entries into InfoValue and back. Both directions first pick the directory from the
// item's place, then handle GPS positions and altitude apart, because these need a second tag for
// their reference, and leave the rest to a switch on the item's type. Reading and removing never
// make a directory, while writing a value makes a missing sub-directory. Writers build a whole
// entry before they set it, and a number first looks at the entry it replaces. Keywords take a
// route of their own, into one fixed tag of the main directory.
constexpr uint16_t kTagUserComment = 37510;
constexpr uint16_t kTagXPKeywords = 0x9C9E;
constexpr uint16_t kTagGpsAltitudeRef = 5;
constexpr uint16_t kTagGpsAltitude = 6;
constexpr size_t kCommentPrefix = 8;
// A tag of a real-valued item that EXIF stores as a whole number (SHORT).
constexpr uint16_t kTagFocalLength35mm = 41989;

// Meaningful only for the EXIF and GPS places, since anything but kExif gives the GPS pointer.
// Callers must deal with kMain and kNone before they ask.
uint16_t PointerTag(ExifPlace place) { return place == ExifPlace::kExif ? kExifTagExifIFD : kExifTagGPSIFD; }

// Null when the item has no place or the block lacks that sub-directory, so callers must test the
// result.
const CVirtualIFD* Directory(const CExifData& exif, ExifPlace place) {
  if (place == ExifPlace::kNone) return nullptr;
  return place == ExifPlace::kMain ? &exif.main() : exif.main().Sub(PointerTag(place));
}

CVirtualIFD* Directory(CExifData& exif, ExifPlace place) {
  if (place == ExifPlace::kNone) return nullptr;
  return place == ExifPlace::kMain ? &exif.main() : exif.main().Sub(PointerTag(place));
}

// The sub-directory of a pointer tag, made when missing.
CVirtualIFD& SubDirectory(CExifData& exif, uint16_t pointer_tag) {
  if (CVirtualIFD* sub = exif.main().Sub(pointer_tag)) return *sub;
  const uint32_t zero = 0;
  ExifEntry pointer(pointer_tag, kExifTypeLong, 1, &zero);
  pointer.sub = std::make_unique<CVirtualIFD>();
  // The new directory takes the byte order of the main one, so that the whole block stays in one
  // order.
  pointer.sub->big_endian = exif.main().big_endian;
  CVirtualIFD& made = *pointer.sub;  // owned through the entry, so it stays where it is
  // The move leaves pointer.sub empty, so the reference to the new directory has to be taken
  // before this line.
  exif.main().Set(std::move(pointer));
  return made;
}

CVirtualIFD& WritableDirectory(CExifData& exif, ExifPlace place) {
  return place == ExifPlace::kMain ? exif.main() : SubDirectory(exif, PointerTag(place));
}

// Reads value number index of an entry as a numerator and denominator. A whole number n comes back
// as n/1, which lets the readers take SHORT and LONG entries where a rational is usual. Signed
// values come back as their raw 32 bits, and the caller must cast them.
std::optional<std::pair<uint32_t, uint32_t>> RationalAt(const ExifEntry& entry, uint32_t index) {
  if (entry.type == kExifTypeRational || entry.type == kExifTypeSRational) {
    if (index >= entry.count) return std::nullopt;
    // The count of an entry is in rationals but Number counts single 32-bit halves: the third
    // rational, index 2, is made of numbers 4 and 5.
    return std::make_pair(entry.Number(index * 2), entry.Number(index * 2 + 1));
  }
  if (index >= entry.count) return std::nullopt;
  return std::make_pair(entry.Number(index), 1u);
}

std::wstring Utf16Text(const BYTE* bytes, size_t count, bool big_endian) {
  std::u16string text;
  // Stops at the first zero unit, and an odd last byte is ignored because a unit needs two.
  for (size_t i = 0; i + 1 < count; i += 2) {
    const char16_t unit = big_endian ? static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1])
                                     : static_cast<char16_t>(bytes[i + 1] << 8 | bytes[i]);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return kp::Utf16ToWide(text);
}

std::wstring CommentText(const ExifEntry& entry, bool big_endian) {
  const std::vector<BYTE>& data = entry.data;
  // Too short to hold the eight-byte character code that starts a user comment, so all of the data
  // is taken as text.
  if (data.size() < kCommentPrefix) return InfoDecodeText(data.data(), data.size());
  const BYTE* text = data.data() + kCommentPrefix;
  const size_t count = data.size() - kCommentPrefix;
  // Only this code marks UTF-16, in the byte order of the block. Text after any other code goes
  // through the UTF-8 or Latin-1 decoding.
  if (std::memcmp(data.data(), "UNICODE", 7) == 0) return Utf16Text(text, count, big_endian);
  return InfoDecodeText(text, count);
}

std::optional<InfoValue> ReadText(const InfoItemSpec& item, const ExifEntry& entry, bool big_endian) {
  if (item.exif_tag == kTagUserComment && item.exif_place == ExifPlace::kExif)
    return InfoValue::Text(CommentText(entry, big_endian));
  return InfoValue::Text(InfoDecodeText(entry.data.data(), entry.data.size()));
}

std::optional<InfoValue> ReadTime(const ExifEntry& entry) {
  int year, month, day, hour, minute, second;
  // The entry need not end with a zero; copying it into a string guarantees one for sscanf.
  const std::string text(entry.data.begin(), entry.data.end());
  // All six fields must parse, so a date without a time, or one made of blanks, reads as no value.
  if (std::sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6)
    return std::nullopt;
  const std::optional<FILETIME> time = InfoTimeFromParts(year, month, day, hour, minute, second);
  if (!time) return std::nullopt;
  return InfoValue::Time(*time);
}

std::optional<InfoValue> ReadGps(const CVirtualIFD& gps, const ExifEntry& entry) {
  GPSCoordinate coordinate = {};
  uint32_t* parts[3][2] = {{&coordinate.degrees_numerator, &coordinate.degrees_denominator},
                           {&coordinate.minutes_numerator, &coordinate.minutes_denominator},
                           {&coordinate.seconds_numerator, &coordinate.seconds_denominator}};
  for (uint32_t i = 0; i < 3; ++i) {
    // A missing part becomes 0/1, not 0/0: an entry with only degrees and minutes reads with 0
    // seconds and can still be divided out.
    const auto rational = RationalAt(entry, i);
    *parts[i][0] = rational ? rational->first : 0;
    *parts[i][1] = rational ? rational->second : 1;
  }
  // The reference letter lies in the tag just below the position, so tag 2 looks in tag 1. Without
  // it the reference stays 0.
  if (const ExifEntry* reference = gps.Find(static_cast<uint16_t>(entry.tag - 1)))
    if (!reference->data.empty()) coordinate.reference = reference->data[0];
  return InfoValue::Gps(coordinate);
}

std::optional<InfoValue> ReadAltitude(const CVirtualIFD& gps, const ExifEntry& entry) {
  const auto rational = RationalAt(entry, 0);
  if (!rational) return std::nullopt;
  const ExifEntry* reference = gps.Find(kTagGpsAltitudeRef);
  const bool below = reference && reference->Number(0) == 1;
  // Both halves are capped at the largest signed value, so the casts cannot turn negative and the
  // negation below cannot overflow. A stored 1234/10 with reference 1 reads as -1234/10.
  auto numerator = static_cast<int32_t>(std::min<uint32_t>(rational->first, 0x7FFFFFFF));
  auto denominator = static_cast<int32_t>(std::min<uint32_t>(rational->second, 0x7FFFFFFF));
  return InfoValue::SRational(below ? -numerator : numerator, denominator);
}

std::optional<InfoValue> ReadNumber(const InfoItemSpec& item, const ExifEntry& entry) {
  const auto rational = RationalAt(entry, 0);
  if (!rational) return std::nullopt;
  const bool is_rational = entry.type == kExifTypeRational || entry.type == kExifTypeSRational;
  switch (item.type) {
    case kInfoTypeInteger:
      if (is_rational) {
        // A zero denominator has no whole value, so the item reads as absent instead of dividing
        // by zero.
        if (rational->second == 0) return std::nullopt;
        return InfoValue::Integer(static_cast<int32_t>(rational->first / rational->second));
      }
      return InfoValue::Integer(static_cast<int32_t>(rational->first));
    case kInfoTypeRational:
      // Unlike the integer and float cases, a rational item hands on its two halves as stored,
      // even with a zero denominator.
      return InfoValue::Rational(rational->first, rational->second);
    case kInfoTypeSRational:
      return InfoValue::SRational(static_cast<int32_t>(rational->first), static_cast<int32_t>(rational->second));
    case kInfoTypeFloat: {
      if (rational->second == 0) return std::nullopt;
      // The halves arrive unsigned, so a signed rational must be cast back before the division.
      // -1/3 is stored as 0xFFFFFFFF and 3, which would otherwise read as about 1431655765 instead
      // of -0.33.
      const double value =
          entry.type == kExifTypeSRational
              ? static_cast<double>(static_cast<int32_t>(rational->first)) / static_cast<int32_t>(rational->second)
              : static_cast<double>(rational->first) / rational->second;
      return InfoValue::Float(static_cast<float>(value));
    }
    default:
      return std::nullopt;
  }
}

std::string AsciiText(const std::wstring& text) {
  std::string ascii;
  // A zero inside the text also becomes '?', since a reader would take it for the end.
  for (wchar_t c : text) ascii.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
  return ascii;
}

ExifEntry TextEntry(const InfoItemSpec& item, const std::wstring& text) {
  if (item.exif_tag == kTagUserComment && item.exif_place == ExifPlace::kExif) {
    // The length is given because the code contains zeros, at which a plain string constructor
    // would stop.
    std::string data("ASCII\0\0\0", kCommentPrefix);
    data += AsciiText(text);
    return ExifEntry(item.exif_tag, kExifTypeUndefined, static_cast<uint32_t>(data.size()), data.data());
  }
  const std::string ascii = AsciiText(text);
  // The count of an ASCII entry includes its terminating zero, so "abc" is stored with count 4. A
  // user comment above is undefined data and gets no such zero.
  return ExifEntry(item.exif_tag, kExifTypeAscii, static_cast<uint32_t>(ascii.size() + 1), ascii.c_str());
}

std::optional<ExifEntry> TimeEntry(const InfoItemSpec& item, const InfoValue& value) {
  SYSTEMTIME parts;
  if (!InfoTimeToParts(value.inline_value.time, parts)) return std::nullopt;
  char text[64];
  std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", parts.wYear, parts.wMonth, parts.wDay, parts.wHour,
                parts.wMinute, parts.wSecond);
  // 20 is the 19 characters of "2024:05:01 12:30:00" and the terminating zero.
  return ExifEntry(item.exif_tag, kExifTypeAscii, 20, text);
}

// An integer keeps the type of the entry it replaces (SHORT for a new one).
ExifEntry IntegerEntry(const InfoItemSpec& item, const ExifEntry* existing, int32_t value) {
  ExifEntry entry;
  entry.tag = item.exif_tag;
  const bool keep_long = existing && existing->type == kExifTypeLong;
  // SHORT holds 0 to 65535, so 70000 goes out as LONG, and so does a negative value, as its 32-bit
  // pattern. A LONG entry stays LONG even for a small number.
  entry.SetNumber(keep_long || value > 0xFFFF || value < 0 ? kExifTypeLong : kExifTypeShort,
                  static_cast<uint32_t>(value));
  return entry;
}

ExifEntry RationalEntry(uint16_t tag, uint16_t type, const uint32_t (&values)[2]) {
  return ExifEntry(tag, type, 1, values);
}

std::optional<ExifEntry> NumberEntry(const InfoItemSpec& item, const ExifEntry* existing, const InfoValue& value) {
  // An entry that already holds whole numbers keeps doing so, whatever the item's type. With no
  // entry to go by, only the 35 mm focal length is known to be one.
  const bool short_field = existing ? existing->type == kExifTypeShort || existing->type == kExifTypeLong
                                    : item.exif_tag == kTagFocalLength35mm;
  if (item.type == kInfoTypeInteger || short_field) {
    const std::optional<double> number = value.Number();
    if (!number) return std::nullopt;
    // Rounds to the nearest whole number, so 50.6 is stored as 51; a plain cast would give 50.
    return IntegerEntry(item, existing, static_cast<int32_t>(std::lround(*number)));
  }
  const uint16_t type = item.type == kInfoTypeSRational ? kExifTypeSRational : kExifTypeRational;
  // Float items take this way too and are stored as unsigned rationals. Where no conversion exists
  // there is no entry, and the write fails.
  const std::optional<InfoValue> rational =
      InfoConvert(value, type == kExifTypeSRational ? kInfoTypeSRational : kInfoTypeRational);
  if (!rational) return std::nullopt;
  const uint32_t values[2] = {rational->inline_value.rational.numerator, rational->inline_value.rational.denominator};
  return RationalEntry(item.exif_tag, type, values);
}

void WriteGps(CVirtualIFD& gps, const InfoItemSpec& item, const GPSCoordinate& coordinate) {
  const uint32_t values[6] = {coordinate.degrees_numerator, coordinate.degrees_denominator,
                              coordinate.minutes_numerator, coordinate.minutes_denominator,
                              coordinate.seconds_numerator, coordinate.seconds_denominator};
  const char reference[2] = {static_cast<char>(coordinate.reference), '\0'};
  // The letter is written with every position, because degrees, minutes and seconds carry no sign
  // and the hemisphere would be lost without it.
  gps.Set(ExifEntry(static_cast<uint16_t>(item.exif_tag - 1), kExifTypeAscii, 2, reference));
  gps.Set(ExifEntry(item.exif_tag, kExifTypeRational, 3, values));
}

void WriteAltitude(CVirtualIFD& gps, const InfoValue& value) {
  const std::optional<InfoValue> altitude = InfoConvert(value, kInfoTypeSRational);
  if (!altitude) return;
  const auto numerator = static_cast<int32_t>(altitude->inline_value.rational.numerator);
  auto denominator = static_cast<int32_t>(altitude->inline_value.rational.denominator);
  // The fraction is negative when just one half is. -25/2 is stored as 25/2 with reference 1,
  // while -25/-2 gives 25/2 with reference 0.
  const bool below = (numerator < 0) != (denominator < 0);
  const BYTE reference = below ? 1 : 0;
  const uint32_t values[2] = {static_cast<uint32_t>(std::abs(numerator)), static_cast<uint32_t>(std::abs(denominator))};
  // The tag itself is an unsigned rational, so the sign survives only in this byte. It is written
  // for 0 too, or an old 1 would turn a new positive height negative.
  gps.Set(ExifEntry(kTagGpsAltitudeRef, kExifTypeByte, 1, &reference));
  gps.Set(RationalEntry(kTagGpsAltitude, kExifTypeRational, values));
}

void RemoveItem(CExifData& exif, const InfoItemSpec& item) {
  CVirtualIFD* directory = Directory(exif, item.exif_place);
  // Nothing to remove when the sub-directory is missing; the lookup used here does not make one.
  if (!directory) return;
  directory->Remove(item.exif_tag);
  // Item 84 has a numeric type but a reference in the tag before it, like the positions. The pair
  // must go together, so that no reference is left without its value.
  const bool has_reference = item.exif_place == ExifPlace::kGps && (item.type == kInfoTypeGPS || item.id == 84);
  if (has_reference) directory->Remove(static_cast<uint16_t>(item.exif_tag - 1));
}

std::optional<ExifEntry> EntryFor(const InfoItemSpec& item, const ExifEntry* existing, const InfoValue& value) {
  switch (item.type) {
    case kInfoTypeText:
      return TextEntry(item, value.text);
    case kInfoTypeFileTime:
      return TimeEntry(item, value);
    default:
      return NumberEntry(item, existing, value);
  }
}

}  // namespace

bool InfoExifHolds(const InfoItemSpec& item) {
  return item.exif_place != ExifPlace::kNone && item.exif_tag != 0;
}

std::optional<InfoValue> InfoReadExif(const InfoItemSpec& item, const CExifData& exif) {
  if (!InfoExifHolds(item)) return std::nullopt;
  const CVirtualIFD* directory = Directory(exif, item.exif_place);
  const ExifEntry* entry = directory ? directory->Find(item.exif_tag) : nullptr;
  // An entry with no values counts as absent, so the readers below can rely on at least one.
  if (!entry || entry->count == 0) return std::nullopt;
  if (item.type == kInfoTypeGPS) return ReadGps(*directory, *entry);
  // Must come before the switch, since ReadNumber knows nothing of the reference byte and would
  // lose the sign.
  if (item.exif_place == ExifPlace::kGps && item.exif_tag == kTagGpsAltitude) return ReadAltitude(*directory, *entry);
  switch (item.type) {
    case kInfoTypeText:
      return ReadText(item, *entry, exif.main().big_endian);
    case kInfoTypeFileTime:
      return ReadTime(*entry);
    default:
      return ReadNumber(item, *entry);
  }
}

bool InfoWriteExif(const InfoItemSpec& item, CExifData& exif, const InfoValue* value) {
  if (!InfoExifHolds(item)) return false;
  if (!value) {
    RemoveItem(exif, item);
    return true;
  }
  // Past the removal branch, so a sub-directory is made only when there is a value to write.
  // InfoExifHolds has ruled out kNone, which this call does not handle.
  CVirtualIFD& directory = WritableDirectory(exif, item.exif_place);
  if (item.type == kInfoTypeGPS) {
    WriteGps(directory, item, value->gps);
    return true;
  }
  if (item.exif_place == ExifPlace::kGps && item.exif_tag == kTagGpsAltitude) {
    WriteAltitude(directory, *value);
    return true;
  }
  // The old entry is used only while the new one is built; its pointer must not be used after Set,
  // which may replace what it points to.
  std::optional<ExifEntry> entry = EntryFor(item, directory.Find(item.exif_tag), *value);
  if (!entry) return false;
  directory.Set(std::move(*entry));
  return true;
}

void InfoWriteExifKeywords(CExifData& exif, const InfoValue* value) {
  if (!value || value->list.empty()) {
    exif.RemoveMainTag(kTagXPKeywords);
    return;
  }
  // The keywords joined by ";" in UTF-16, little-endian whatever the block's byte order,
  // with a terminating zero.
  std::wstring joined;
  // The separator goes in only once something has been joined, so "sun" and "sea" give "sun;sea"
  // with none at either end.
  for (const std::wstring& keyword : value->list) joined += (joined.empty() ? L"" : L";") + keyword;
  const std::string bytes = kp::WideToUtf16LEBytes(joined, true);
  // The field is a BYTE array, so its count is in bytes: "sun;sea" takes 7 units and the zero, 16
  // bytes in all.
  exif.main().Set(ExifEntry(kTagXPKeywords, kExifTypeByte, static_cast<uint32_t>(bytes.size()), bytes.data()));
}
