// SPDX-License-Identifier: GPL-3.0-or-later
// Items in the XMP packet, through the packet's typed accessors (xmp_packet.h): simple
// properties, x-default entries of language alternatives, bags and sequences of texts, ISO
// 8601 dates, rationals, GPS positions in the XMP form "DDD,MM.mmmmk" or "DDD,MM,SSk" (with
// exif:GPSAltitudeRef beside exif:GPSAltitude), byte blocks as base64 text, and the flash
// structure exif:Flash, whose fields are the bits of the EXIF flash value.
#include <exempi/xmpconsts.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>

#include "kba/metadata/info_items.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/text.h"

namespace {

// InfoXmpHolds registers this namespace with the toolkit before either entry point touches a
// property.
constexpr char kNsExifEx[] = "http://cipa.jp/exif/1.0/";
constexpr char kAltitudeProperty[] = "GPSAltitude";
constexpr char kAltitudeReference[] = "GPSAltitudeRef";
constexpr char kFlashStructure[] = "Flash";
// The position of a character is its six-bit value: Base64 indexes the string and FromBase64
// searches it, so the order must not change.
constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A decimal fraction as a rational: "51.402" is 51402/1000 (at most nine decimals).
std::pair<uint32_t, uint32_t> DecimalRational(const std::string& text) {
  // The number of decimals picks the power of ten, so "12" gives 12/1 and "12.50" gives 1250/100,
  // not reduced. Nine decimals is the limit because ten to the tenth no longer fits in 32 bits.
  const size_t point = text.find('.');
  const size_t decimals = point == std::string::npos ? 0 : std::min<size_t>(text.size() - point - 1, 9);
  uint32_t denominator = 1;
  for (size_t i = 0; i < decimals; ++i) denominator *= 10;
  const double scaled = std::round(std::atof(text.c_str()) * denominator);
  // Casting a double outside the range of uint32_t is undefined, so the range is tested first. The
  // negated form also sends NaN, for which both comparisons are false, to 0/1.
  if (!(scaled >= 0 && scaled <= 4294967295.0)) return {0, 1};
  return {static_cast<uint32_t>(scaled), denominator};
}

// The last character is taken as the reference and the commas split the rest: "51,30.5N" gives
// degrees 51/1, minutes 305/10, seconds 0/1 and the reference N. Text without a comma gives no
// value, since degrees alone are not one of the accepted forms.
std::optional<InfoValue> ParseGps(const std::string& text) {
  if (text.size() < 3) return std::nullopt;
  const std::string body = text.substr(0, text.size() - 1);
  const size_t first = body.find(',');
  if (first == std::string::npos) return std::nullopt;
  const size_t second = body.find(',', first + 1);
  GPSCoordinate gps = {};
  std::tie(gps.degrees_numerator, gps.degrees_denominator) = DecimalRational(body.substr(0, first));
  const size_t minutes_end = second == std::string::npos ? body.size() : second;
  std::tie(gps.minutes_numerator, gps.minutes_denominator) =
      DecimalRational(body.substr(first + 1, minutes_end - first - 1));
  // The form with decimal minutes has no seconds. A denominator of 1 makes them a proper 0/1 and
  // lets GpsText recognize whole-number positions.
  gps.seconds_denominator = 1;
  if (second != std::string::npos)
    std::tie(gps.seconds_numerator, gps.seconds_denominator) = DecimalRational(body.substr(second + 1));
  gps.reference = static_cast<unsigned char>(text.back());
  return InfoValue::Gps(gps);
}

// A zero denominator counts as an absent part and adds nothing to the sum.
double Part(uint32_t numerator, uint32_t denominator) {
  return denominator ? static_cast<double>(numerator) / denominator : 0.0;
}

// Whole degrees, minutes and seconds keep the form with two commas, as in "51,30,15N". As soon as
// one denominator is not 1, the position is written in decimal minutes instead.
std::string GpsText(const GPSCoordinate& gps) {
  const char reference = static_cast<char>(gps.reference);
  char text[64];
  if (gps.degrees_denominator == 1 && gps.minutes_denominator == 1 && gps.seconds_denominator == 1) {
    std::snprintf(text, sizeof text, "%u,%u,%u%c", gps.degrees_numerator, gps.minutes_numerator, gps.seconds_numerator,
                  reference);
    return text;
  }
  const double degrees = Part(gps.degrees_numerator, gps.degrees_denominator);
  // The fraction of the degrees moves into the minutes, because the text carries whole degrees
  // only: 515/10 degrees with no minutes or seconds becomes "51,30".
  const double minutes = (degrees - std::floor(degrees)) * 60.0 + Part(gps.minutes_numerator, gps.minutes_denominator) +
                         Part(gps.seconds_numerator, gps.seconds_denominator) / 60.0;
  std::snprintf(text, sizeof text, "%.0f,%.8f", std::floor(degrees), minutes);
  std::string result = text;
  // The eight printed decimals guarantee a point, so the trimming cannot run into the digits
  // before it: "30.50000000" becomes "30.5", and "30.00000000" becomes "30." and then loses its
  // point.
  result.erase(result.find_last_not_of('0') + 1);
  if (result.back() == '.') result.pop_back();
  return result + reference;
}

// Takes three bytes at a time as a 24-bit number and writes it as four digits. A short last group
// is filled with zero bits and padded with "=": the single byte 0x4D becomes "TQ==". An empty
// block gives an empty text.
std::string Base64(const std::vector<BYTE>& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    const uint32_t chunk = static_cast<uint32_t>(bytes[i]) << 16 |
                           (left > 1 ? static_cast<uint32_t>(bytes[i + 1]) << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    text.push_back(kBase64Digits[(chunk >> 18) & 63]);
    text.push_back(kBase64Digits[(chunk >> 12) & 63]);
    text.push_back(left > 1 ? kBase64Digits[(chunk >> 6) & 63] : '=');
    text.push_back(left > 2 ? kBase64Digits[chunk & 63] : '=');
  }
  return text;
}

// Collects six bits per digit and emits a byte whenever eight are there. For "TQ==" the digits 19
// and 16 make twelve bits, the upper eight give 0x4D, and the four left over are dropped.
std::vector<BYTE> FromBase64(const std::string& text) {
  std::vector<BYTE> bytes;
  uint32_t chunk = 0;
  int bits = 0;
  for (char c : text) {
    // strchr also finds the terminating zero of the digit string, so a zero character has to be
    // excluded first. Padding, line breaks and other foreign characters are skipped rather than
    // refused.
    const char* digit = c ? std::strchr(kBase64Digits, c) : nullptr;
    if (!digit) continue;
    // At most six bits wait from earlier digits, so 24 bits are ample; the cast to BYTE below cuts
    // off those already written.
    chunk = (chunk << 6 | static_cast<uint32_t>(digit - kBase64Digits)) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<BYTE>(chunk >> bits));
    }
  }
  return bytes;
}

// The fields of the flash structure: the bits of the EXIF value each holds (at `shift`, `mask`
// wide), Booleans written "True" or "False".
struct FlashField {
  const char* path;
  int shift;
  int32_t mask;
  bool boolean;
};
// ReadFlash and WriteFlash both walk this table, so the two directions agree on the bits. The
// value 25 (binary 0011001) is Fired 1, Return 0, Mode 3, Function 0 and RedEyeMode 0.
constexpr FlashField kFlashFields[] = {
    {"Flash/exif:Fired", 0, 1, true},   {"Flash/exif:Return", 1, 3, false}, {"Flash/exif:Mode", 3, 3, false},
    {"Flash/exif:Function", 5, 1, true}, {"Flash/exif:RedEyeMode", 6, 1, true},
};

// The EXIF flash value of the structure's fields; none when no field reads.
std::optional<InfoValue> ReadFlash(const KimXMPData& xmp) {
  int32_t value = 0;
  bool found = false;
  for (const FlashField& field : kFlashFields) {
    std::string text;
    if (!xmp.GetText(NS_EXIF, field.path, text)) continue;
    int32_t number = 0;
    if (field.boolean) {
      // Lower case makes the comparison accept any spelling of the case; a Boolean field with
      // other text counts as absent.
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (text != "true" && text != "false") continue;
      number = text == "true" ? 1 : 0;
    } else if (!xmp.GetInteger(NS_EXIF, field.path, number)) {
      continue;
    }
    // The mask keeps an oversized number out of the neighbouring bits: a Mode of 5 contributes 1.
    value |= (number & field.mask) << field.shift;
    found = true;
  }
  if (!found) return std::nullopt;
  return InfoValue::Integer(value);
}

// The conversion comes before the removal, so a value that has no integer form leaves the old
// structure in place.
bool WriteFlash(KimXMPData& xmp, const InfoValue& value) {
  const std::optional<InfoValue> number = InfoConvert(value, kInfoTypeInteger);
  if (!number) return false;
  xmp.Remove(NS_EXIF, kFlashStructure);
  bool ok = true;
  for (const FlashField& field : kFlashFields) {
    const int32_t bits = (number->inline_value.integer >> field.shift) & field.mask;
    const std::string text = field.boolean ? (bits ? "True" : "False") : std::to_string(bits);
    // The call stands before "&& ok" so that the remaining fields are still written after one has
    // failed.
    ok = xmp.SetText(NS_EXIF, field.path, text) && ok;
  }
  return ok;
}

// Altitude needs its own path because the sign lives in a second property: RationalValue,
// WriteRational and InfoWriteXmp each ask here.
bool IsAltitude(const InfoItemSpec& item) {
  return item.xmp_namespace == NS_EXIF && item.xmp_property == kAltitudeProperty;
}

// Reads the numeric types. The exact fraction is kept where the item's type can hold it; other
// cases, such as an integer item or a negative number for an unsigned item, go through a float and
// InfoConvert.
std::optional<InfoValue> RationalValue(const KimXMPData& xmp, const InfoItemSpec& item) {
  int64_t numerator = 0;
  int64_t denominator = 1;
  if (!xmp.GetRational(item.xmp_namespace.c_str(), item.xmp_property.c_str(), numerator, denominator))
    return std::nullopt;
  if (IsAltitude(item)) {
    std::string reference;
    // The stored altitude has no sign of its own, so 1205/10 with the reference "1" reads as
    // -1205/10. A missing reference leaves the number as it is.
    if (xmp.GetText(NS_EXIF, kAltitudeReference, reference) && reference == "1") numerator = -numerator;
  }
  // The packet delivers 64-bit parts, and this test makes the narrowing casts below lossless.
  if (numerator >= INT32_MIN && numerator <= INT32_MAX && denominator > 0 && denominator <= INT32_MAX) {
    if (item.type == kInfoTypeSRational)
      return InfoValue::SRational(static_cast<int32_t>(numerator), static_cast<int32_t>(denominator));
    if (item.type == kInfoTypeRational && numerator >= 0)
      return InfoValue::Rational(static_cast<uint32_t>(numerator), static_cast<uint32_t>(denominator));
  }
  return InfoConvert(InfoValue::Float(static_cast<float>(static_cast<double>(numerator) / denominator)), item.type);
}

// Handles the items that are neither arrays, language alternatives nor flash. Dates and numbers
// have accessors of their own, while text, GPS and block items all start from the property's text.
std::optional<InfoValue> ReadSimple(const KimXMPData& xmp, const InfoItemSpec& item) {
  const char* ns = item.xmp_namespace.c_str();
  const char* name = item.xmp_property.c_str();
  if (item.type != kInfoTypeText && item.type != kInfoTypeGPS && item.type != kInfoTypeBlock) {
    if (item.type == kInfoTypeFileTime) {
      FILETIME time;
      if (!xmp.GetDate(ns, name, time)) return std::nullopt;
      return InfoValue::Time(time);
    }
    return RationalValue(xmp, item);
  }
  std::string text;
  if (!xmp.GetText(ns, name, text)) return std::nullopt;
  if (item.type == kInfoTypeGPS) return ParseGps(text);
  if (item.type == kInfoTypeBlock) return InfoValue::Block(FromBase64(text));
  return InfoValue::Text(kp::Utf8ToWide(text));
}

// An empty array counts as no value. An item whose type is not a text list gets the members joined
// into one text.
std::optional<InfoValue> ReadArray(const KimXMPData& xmp, const InfoItemSpec& item) {
  std::vector<std::string> values;
  if (!xmp.GetList(item.xmp_namespace.c_str(), item.xmp_property.c_str(), values) || values.empty())
    return std::nullopt;
  std::vector<std::wstring> texts;
  for (const std::string& value : values) texts.push_back(kp::Utf8ToWide(value));
  if (item.type == kInfoTypeTextList) return InfoValue::List(std::move(texts));
  return InfoValue::Text(InfoJoin(texts, kInfoMemberSeparator));
}

// Non-integer numbers pass through the signed rational type, even for unsigned items, so that the
// sign is known when the altitude is split below.
bool WriteRational(KimXMPData& xmp, const InfoItemSpec& item, const InfoValue& value) {
  const uint8_t type = item.type == kInfoTypeInteger ? kInfoTypeInteger : kInfoTypeSRational;
  const std::optional<InfoValue> number = InfoConvert(value, type);
  if (!number) return false;
  const char* ns = item.xmp_namespace.c_str();
  const char* name = item.xmp_property.c_str();
  if (type == kInfoTypeInteger) return xmp.SetInteger(ns, name, number->inline_value.integer);
  // The cast to int32_t comes before the widening, so that a negative part keeps its sign in 64
  // bits.
  int64_t numerator = static_cast<int32_t>(number->inline_value.rational.numerator);
  const int64_t denominator = static_cast<int32_t>(number->inline_value.rational.denominator);
  if (IsAltitude(item)) {
    // A numerator of -1205 over 10 is stored as the reference "1" and the altitude 1205/10, which
    // RationalValue turns back into -1205/10.
    xmp.SetText(NS_EXIF, kAltitudeReference, numerator < 0 ? "1" : "0");
    numerator = std::llabs(numerator);
  }
  return xmp.SetRational(ns, name, numerator, denominator);
}

// The form is tested before the type, because a text item may be stored as a bag or sequence.
// Flash, array and numeric items convert the value themselves; the text, date, GPS and block cases
// read the matching member directly, so the value must already have the item's type.
bool WriteValue(KimXMPData& xmp, const InfoItemSpec& item, const InfoValue& value) {
  const char* ns = item.xmp_namespace.c_str();
  const char* name = item.xmp_property.c_str();
  if (item.xmp_form == XmpForm::kFlash) return WriteFlash(xmp, value);
  if (item.xmp_form == XmpForm::kBag || item.xmp_form == XmpForm::kSeq) {
    const std::optional<InfoValue> texts = InfoConvert(value, kInfoTypeTextList);
    if (!texts) return false;
    std::vector<std::string> values;
    for (const std::wstring& text : texts->list) values.push_back(kp::WideToUtf8(text));
    return xmp.SetList(ns, name, values, item.xmp_form == XmpForm::kSeq ? KimXMPArray::kSeq : KimXMPArray::kBag);
  }
  switch (item.type) {
    case kInfoTypeText:
      if (item.xmp_form == XmpForm::kLangAlt) return xmp.SetLangAlt(ns, name, kp::WideToUtf8(value.text));
      return xmp.SetText(ns, name, kp::WideToUtf8(value.text));
    case kInfoTypeFileTime:
      return xmp.SetDate(ns, name, value.inline_value.time);
    case kInfoTypeGPS:
      return xmp.SetText(ns, name, GpsText(value.gps));
    case kInfoTypeBlock:
      return xmp.SetText(ns, name, Base64(value.block));
    default:
      return WriteRational(xmp, item, value);
  }
}

}  // namespace

// Both entry points ask here first, which also makes sure that the namespaces are registered. The
// static runs once per process: if a registration fails, no item is held in XMP from then on.
bool InfoXmpHolds(const InfoItemSpec& item) {
  // The namespaces of the table that the toolkit may not know yet.
  static const bool registered = !KimXMPRegisterNamespace(kNsExifEx, "exifEX").empty() &&
                                 !KimXMPRegisterNamespace(kKelvoXmpNamespace, kKelvoXmpPrefix).empty();
  return registered && item.xmp_form != XmpForm::kNone && !item.xmp_namespace.empty() && !item.xmp_property.empty();
}

// The form picks the reader, and only a simple property goes on to be read by its type. No value
// is returned both for an item without an XMP place and for a property that does not read.
std::optional<InfoValue> InfoReadXmp(const InfoItemSpec& item, const KimXMPData& xmp) {
  if (!InfoXmpHolds(item)) return std::nullopt;
  if (item.xmp_form == XmpForm::kFlash) return ReadFlash(xmp);
  if (item.xmp_form == XmpForm::kBag || item.xmp_form == XmpForm::kSeq) return ReadArray(xmp, item);
  if (item.xmp_form == XmpForm::kLangAlt) {
    std::string text;
    if (!xmp.GetLangAlt(item.xmp_namespace.c_str(), item.xmp_property.c_str(), text)) return std::nullopt;
    return InfoValue::Text(kp::Utf8ToWide(text));
  }
  return ReadSimple(xmp, item);
}

// A null value means removal, which succeeds even when the property was not there. False means
// that the item has no XMP place or the value could not be converted or stored.
bool InfoWriteXmp(const InfoItemSpec& item, KimXMPData& xmp, const InfoValue* value) {
  if (!InfoXmpHolds(item)) return false;
  if (value) return WriteValue(xmp, item, *value);
  // The reference goes with the altitude; left behind as "1", it would turn the sign of an
  // altitude that is later stored without one.
  if (IsAltitude(item)) xmp.Remove(NS_EXIF, kAltitudeReference);
  xmp.Remove(item.xmp_namespace.c_str(), item.xmp_property.c_str());
  return true;
}
