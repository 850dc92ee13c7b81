// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/info_text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "kba/kim/icm/develop_summary.h"
#include "kba/metadata/custom_fields.h"
#include "kba/runtime/library_frame.h"
#include "platform/win/clock.h"
#include "platform/win/locale.h"
#include "platform/win/resource.h"

namespace {

// Offsets of the value words from kInfoValueTextBase.
enum : UINT {
  // Words of one enumeration lie in a row, and the value is added to the offset of the first.
  // Metering mode 3 is offset 33, resource 20333, so inserting a word inside a run shifts the
  // meaning of those after it.
  kTextOrientation = 0,  // 1 to 8 at 1 to 8
  kTextYes = 10,
  kTextNo = 11,
  kTextYesShort = 12,
  kTextNoShort = 13,
  kTextFlashFired = 14,
  kTextFlashNotFired = 15,
  kTextNormal = 16,
  kTextLow = 17,
  kTextHigh = 18,
  kTextSoft = 19,
  kTextHard = 20,
  kTextExposureProgram = 21,   // 0 to 8
  kTextMeteringMode = 30,      // 0 to 6, 255 at 7
  kTextWhiteBalance = 40,      // 0 and 1
  kTextExposureMode = 42,      // 0 to 2
  kTextSceneCaptureType = 45,  // 0 to 3
  kTextSrgb = 50,
  kTextUncalibrated = 51,
  kTextResolutionUnit = 52,  // 1 to 3 at 52 to 54
  kTextSeconds = 60,
  kTextMillimetres = 61,
  kTextEv = 62,
  kTextMetres = 63,
  kTextDpi = 64,
};

// LoadStringW returns 0 for a missing id, which gives an empty text. The buffer holds 255
// characters and the terminator; a longer resource is cut.
std::wstring ResourceText(UINT id) {
  std::array<wchar_t, 256> buffer = {};
  const int length = LoadStringW(KbaGetResourceModule(), id, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), static_cast<size_t>(std::max(length, 0)));
}

std::wstring ValueWord(UINT offset) { return ResourceText(kInfoValueTextBase + offset); }

// A number with at most `decimals` decimals, trailing zeros dropped.
std::wstring Decimal(double value, int decimals) {
  std::array<char, 64> text = {};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  std::wstring result(text.data(), text.data() + std::strlen(text.data()));
  // Without a point the zeros belong to the number itself: 250 with no decimals must not shrink to
  // 25.
  if (result.find(L'.') == std::wstring::npos) return result;
  result.erase(result.find_last_not_of(L'0') + 1);
  if (result.back() == L'.') result.pop_back();
  // With one decimal, -0.04 prints as "-0.0", is trimmed to "-0" and comes back as "0".
  return result == L"-0" ? L"0" : result;
}

std::wstring WithUnit(const std::wstring& number, UINT unit, uint16_t flags) {
  if (flags & kInfoFlagNoUnit) return number;
  return number + L" " + ValueWord(unit);
}

// The word of an enumerated value: the offset of value `value` in a run of words, when it is
// in the run.
std::wstring EnumWord(UINT first, int value, int count) {
  // A value outside the run shows as its number instead of borrowing a word from the next
  // enumeration.
  if (value < 0 || value >= count) return std::to_wstring(value);
  return ValueWord(first + static_cast<UINT>(value));
}

// The two scales share the word for 0 and differ only in those for 1 and 2: soft and hard, or low
// and high.
std::wstring LevelWord(int value, bool soft_hard) {
  switch (value) {
    case 0:
      return ValueWord(kTextNormal);
    case 1:
      return ValueWord(soft_hard ? kTextSoft : kTextLow);
    case 2:
      return ValueWord(soft_hard ? kTextHard : kTextHigh);
    default:
      return std::to_wstring(value);
  }
}

// Reached only for items whose format is kInfoFormatEnum. An id without a case shows its plain
// number, so a new enumerated item needs a case here besides its words in the resources.
std::wstring EnumText(uint32_t id, int value) {
  switch (id) {
    case 15:
    case 61:
      // Only the lowest bit of the flash value counts here: 25 reads as fired and 24 as not fired.
      return ValueWord(value & 1 ? kTextFlashFired : kTextFlashNotFired);
    case 24:
      // The value 255 lies far outside the run of 0 to 6, so its word sits directly behind the
      // run, at offset 37.
      return value == 255 ? ValueWord(kTextMeteringMode + 7) : EnumWord(kTextMeteringMode, value, 7);
    case 25:
      return EnumWord(kTextExposureMode, value, 3);
    case 26:
      return EnumWord(kTextWhiteBalance, value, 2);
    case 27:
      return EnumWord(kTextExposureProgram, value, 9);
    case 28:
    case 96:
      // The run starts at 1, so value 1 takes offset 1 and the offset 0 is not used.
      return value >= 1 && value <= 8 ? ValueWord(kTextOrientation + static_cast<UINT>(value)) : std::to_wstring(value);
    case 29:
      return LevelWord(value, true);
    case 30:
    case 31:
      return LevelWord(value, false);
    case 33:
      return EnumWord(kTextSceneCaptureType, value, 4);
    case 56:
      // Values start at 1 but the words at offset 52, hence the minus one: value 2 takes offset
      // 53.
      return value >= 1 && value <= 3 ? ValueWord(kTextResolutionUnit + static_cast<UINT>(value) - 1)
                                      : std::to_wstring(value);
    case 58:
      return value == 1        ? ValueWord(kTextSrgb)
             : value == 0xFFFF ? ValueWord(kTextUncalibrated)
                               : std::to_wstring(value);
    default:
      return std::to_wstring(value);
  }
}

std::wstring IntegerText(uint32_t id, uint8_t format, uint16_t flags, int value) {
  switch (format) {
    case kInfoFormatEnum:
      return EnumText(id, value);
    case kInfoFormatYesNo:
      // The short-text flag matters only for yes and no; the other integer formats ignore it.
      if (flags & kInfoFlagShortText) return ValueWord(value ? kTextYesShort : kTextNoShort);
      return ValueWord(value ? kTextYes : kTextNo);
    case kInfoFormatDpi:
      return WithUnit(std::to_wstring(value), kTextDpi, flags);
    default:
      return std::to_wstring(value);
  }
}

// Times below one second show as a fraction with the numerator 1: 10/300 becomes "1/30" and 10/16
// becomes "1/1.6", or "1/2" with the whole-number flag. From one second on the time itself is
// shown, so 5/2 gives "2.5". A zero denominator gives an empty text, without a unit.
std::wstring ExposureText(uint32_t numerator, uint32_t denominator, uint16_t flags) {
  if (denominator == 0) return {};
  const double seconds = static_cast<double>(numerator) / denominator;
  std::wstring number;
  // A numerator of zero has to take this branch, since the other one divides by it.
  if (numerator == 0 || seconds >= 1.0)
    number = Decimal(seconds, 1);
  else
    number = L"1/" + Decimal(static_cast<double>(denominator) / numerator, (flags & kInfoFlagWholeNumber) ? 0 : 1);
  return WithUnit(number, kTextSeconds, flags);
}

std::wstring RealText(uint8_t format, uint16_t flags, double value) {
  // The whole-number flag wins over the format. Otherwise plain numbers get up to two decimals and
  // formatted ones up to one, so 2.845 is cut shorter as an f-number than as a plain value.
  const int decimals = (flags & kInfoFlagWholeNumber) ? 0 : format == kInfoFormatPlain ? 2 : 1;
  switch (format) {
    case kInfoFormatFNumber:
      // The "f/" mark stands where other values have their unit word.
      return (flags & kInfoFlagNoUnit) ? Decimal(value, decimals) : L"f/" + Decimal(value, decimals);
    case kInfoFormatMillimetres:
      return WithUnit(Decimal(value, decimals), kTextMillimetres, flags);
    case kInfoFormatMetres:
      return WithUnit(Decimal(value, decimals), kTextMetres, flags);
    case kInfoFormatEv:
      // Decimal writes a minus sign by itself, so only the plus needs adding; zero stays without a
      // sign.
      return WithUnit((value > 0 ? L"+" : L"") + Decimal(value, decimals), kTextEv, flags);
    default:
      return Decimal(value, decimals);
  }
}

// With no flags and no picture string, Windows uses the user's short date and time formats. If the
// time cannot be split or either half fails, the text is empty rather than half a date.
std::wstring DateText(FILETIME time) {
  SYSTEMTIME parts;
  if (!InfoTimeToParts(time, parts)) return {};
  std::array<wchar_t, 128> date = {};
  std::array<wchar_t, 128> clock = {};
  if (!GetDateFormatW(LOCALE_USER_DEFAULT, 0, &parts, nullptr, date.data(), static_cast<int>(date.size())) ||
      !GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &parts, nullptr, clock.data(), static_cast<int>(clock.size())))
    return {};
  return std::wstring(date.data()) + L" " + clock.data();
}

// Adds the three parts up in degrees and splits the sum again, so that positions with decimal
// minutes show like the others: 51/1, 305/10 and 0/1 give 51 degrees, 30 minutes and 30 seconds.
std::wstring GpsText(const GPSCoordinate& gps) {
  const auto part = [](uint32_t numerator, uint32_t denominator) {
    return denominator ? static_cast<double>(numerator) / denominator : 0.0;
  };
  const double total = part(gps.degrees_numerator, gps.degrees_denominator) +
                       part(gps.minutes_numerator, gps.minutes_denominator) / 60.0 +
                       part(gps.seconds_numerator, gps.seconds_denominator) / 3600.0;
  const double degrees = std::floor(total);
  const double minutes = std::floor((total - degrees) * 60.0);
  const double seconds = (total - degrees - minutes / 60.0) * 3600.0;
  std::wstring text = Decimal(degrees, 0) + L"\u00B0 " + Decimal(minutes, 0) + L"' " + Decimal(seconds, 2) + L"\"";
  // A reference of zero means none was given, and a zero character must not end up in the text.
  if (gps.reference) text += L" " + std::wstring(1, static_cast<wchar_t>(gps.reference));
  return text;
}

}  // namespace

// The type of the value decides how it is read, and the format only refines numbers. Types without
// a case, such as byte blocks, give an empty text.
std::wstring InfoDisplayText(uint32_t id, uint8_t format, uint16_t flags, const InfoValue& value,
                             const std::wstring& separator) {
  const auto& v = value.inline_value;
  switch (value.type) {
    case kInfoTypeText:
      return value.text;
    case kInfoTypeTextList:
      return InfoJoin(value.list, separator);
    case kInfoTypeInteger:
      return IntegerText(id, format, flags, v.integer);
    case kInfoTypeRational:
      // Exposure needs numerator and denominator apart to build its fraction, so it branches off
      // before Number() merges them into one double.
      if (format == kInfoFormatExposure) return ExposureText(v.rational.numerator, v.rational.denominator, flags);
      [[fallthrough]];
    case kInfoTypeFloat:
    case kInfoTypeSRational: {
      const std::optional<double> number = value.Number();
      return number ? RealText(format, flags, *number) : std::wstring();
    }
    case kInfoTypeFileTime:
      return DateText(v.time);
    case kInfoTypeGPS:
      return GpsText(value.gps);
    default:
      return {};
  }
}

namespace {

// Writes a text into a caller buffer: the length plus one (cut to the capacity), the size
// needed without a buffer, 0 for an empty text.
int WriteOut(const std::wstring& text, wchar_t* buffer, int capacity) {
  if (buffer && capacity > 0) buffer[0] = L'\0';
  if (text.empty()) return 0;
  if (!buffer) return static_cast<int>(text.size()) + 1;
  if (capacity <= 0) return 0;
  // The test above keeps the capacity at 1 or more, so the subtraction cannot wrap. The place it
  // spares is for the terminator.
  const size_t count = std::min(text.size(), static_cast<size_t>(capacity) - 1);
  std::wmemcpy(buffer, text.data(), count);
  buffer[count] = L'\0';
  return static_cast<int>(count) + 1;
}

// Custom fields take their name from their definition, the other items from the resources.
std::wstring ItemName(uint32_t id) {
  if (id >= kInfoFirstCustomField && id <= kInfoLastCustomField) {
    const std::optional<CustomField> field = CustomFieldDefinition(id);
    return field ? field->label : std::wstring();
  }
  // The name ids run into the value words from id 300 on, so an unknown id must stop here before
  // it fetches some unrelated word.
  if (!InfoFindItem(id)) return {};
  return ResourceText(kInfoNameTextBase + id);
}

}  // namespace

// The catch-all keeps C++ exceptions from leaving through this integer interface; a failure looks
// like an item without a name.
int KimInfoGetIDAsStringW(uint32_t id, wchar_t* buffer, int capacity) try {
  return WriteOut(ItemName(id), buffer, capacity);
} catch (...) {
  return 0;
}

int KimInfoGetDetailsAsStringExW(const InfoItemDetails* details, const void* value, wchar_t* buffer, int capacity,
                                 const wchar_t* separator) try {
  // Cleared before the checks, so that each early return, and an exception later on, leaves the
  // caller an empty string.
  if (buffer && capacity > 0) buffer[0] = L'\0';
  if (!details || (details->flags & kInfoFlagNotAvailable) || details->type == kInfoTypeNone) return 0;
  const std::optional<InfoValue> given = InfoValueFromDetails(*details, value);
  if (!given) return 0;
  // A descriptor that the caller filled itself has no display format: the item's own applies.
  int format = details->format;
  // The plain format doubles as "not set". The lookup writes into the local copy, so the caller's
  // descriptor stays as it was.
  if (format == kInfoFormatPlain) GetInfoFormatSpecification(details->id, nullptr, &format, nullptr, nullptr);
  const std::wstring text =
      InfoDisplayText(details->id, static_cast<uint8_t>(format), details->flags, *given, separator ? separator : L"");
  return WriteOut(text, buffer, capacity);
} catch (...) {
  return 0;
}

// Wraps the single separator character into a string for the Ex form; a zero character joins list
// members with nothing between them. The develop settings check is made only here, not in the Ex
// form.
int KimInfoGetDetailsAsStringW(const InfoItemDetails* details, const void* value, wchar_t* buffer, int capacity,
                               wchar_t separator) {
  // The develop settings package reads as its summary.
  if (details && details->id == kKimDevelopSettingsItem) return KimFormatDevelopSummary(details, value, buffer, capacity);
  const wchar_t text[2] = {separator, L'\0'};
  return KimInfoGetDetailsAsStringExW(details, value, buffer, capacity, text);
}

// The list is a run of zero-terminated strings closed by an empty one, so it must end with two
// zeros and cannot hold an empty member. A null separator joins the members directly.
int KimInfoGetWcharsAsWchar(const wchar_t* list, wchar_t* buffer, int capacity, const wchar_t* separator) try {
  if (buffer && capacity > 0) buffer[0] = L'\0';
  if (!list) return 0;
  std::vector<std::wstring> members;
  for (const wchar_t* at = list; *at; at += std::wcslen(at) + 1) members.emplace_back(at);
  return WriteOut(InfoJoin(members, separator ? separator : L""), buffer, capacity);
} catch (...) {
  return 0;
}
