// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/template_values.h"

#include <strings.h>

#include <array>
#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <cwctype>

#include "kba/kim_info_support.h"
#include "kba/map_grid.h"
#include "kba/media/template_engine.h"
#include "kba/media/template_options.h"
#include "kba/media/template_tokens.h"
#include "kba/res/resource_ids.h"
#include "kba/strings.h"
#include "platform/win/text.h"

namespace Kda::templates {

namespace {

constexpr uint32_t kLongitudeItem = 82;
constexpr uint32_t kLatitudeItem = 83;
constexpr uint32_t kAltitudeItem = 84;
constexpr uint32_t kKeywordsItem = 9;
constexpr uint16_t kKeywordsRequestFlags = 0xA00;
constexpr size_t kFormatterCapacity = 4096;
constexpr size_t kSizeTextCapacity = 256;
constexpr size_t kKeywordSeparatorLimit = 15;
constexpr size_t kFieldNameLimit = 127;
constexpr size_t kDirectionLimit = 14;

IKdaItem& ItemOf(const ReplaceKeywordTable& entry) { return *reinterpret_cast<IKdaItem*>(entry.data); }

std::wstring Printf(const wchar_t* format, ...) {
  std::array<wchar_t, 512> buffer{};
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vswprintf(buffer.data(), buffer.size(), format, arguments);
  va_end(arguments);
  return length > 0 ? std::wstring(buffer.data(), length) : std::wstring();
}

// The letter that follows option "#F:" (without regard to case), or 0.
wchar_t FormatLetter(std::wstring_view token) {
  const size_t at = FindOption(token, L"F:");
  return at < token.size() ? static_cast<wchar_t>(std::towupper(token[at])) : L'\0';
}

double RationalPart(uint32_t numerator, uint32_t denominator) {
  return denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
}

std::optional<GPSCoordinate> ReadCoordinate(IKdaItem& item, uint32_t id) {
  GPSCoordinate coordinate{};
  InfoItemDetails details{};
  details.id = id;
  details.size = sizeof coordinate;
  if (item.GetDetailValue(&coordinate, &details) != S_OK || !(details.flags & kInfoFlagPresent)) return std::nullopt;
  KimNormalizeGPSCoordinate(&coordinate, 0);
  return coordinate;
}

std::wstring DirectionWord(uint32_t reference) {
  static constexpr std::array<std::pair<wchar_t, UINT>, 4> kWords{{{L'N', IDS_DIRECTION_NORTH}, {L'S', IDS_DIRECTION_SOUTH}, {L'E', IDS_DIRECTION_EAST}, {L'W', IDS_DIRECTION_WEST}}};
  for (const auto& [letter, id] : kWords) {
    if (reference != static_cast<uint32_t>(letter)) continue;
    std::wstring word;
    Kba::LoadStringExW(nullptr, id, word);
    return word.substr(0, kDirectionLimit);
  }
  return {};
}

bool IsDirection(uint32_t reference) {
  return reference == L'N' || reference == L'S' || reference == L'E' || reference == L'W';
}

// The grid coordinate of the photo's position that this axis shows: Y for the latitude, X for
// the longitude.
std::optional<double> GridCoordinate(IKdaItem& item, uint32_t id) {
  const std::optional<GPSCoordinate> latitude = ReadCoordinate(item, kLatitudeItem);
  const std::optional<GPSCoordinate> longitude = ReadCoordinate(item, kLongitudeItem);
  if (!latitude || !longitude) return std::nullopt;
  double x = 0, y = 0;
  KbaWgs84ToSjtsk(GPSCoordinateToDegree(&*latitude), GPSCoordinateToDegree(&*longitude), 0.0, &x, &y);
  return id == kLatitudeItem ? y : x;
}

std::wstring CoordinateText(IKdaItem& item, uint32_t id, const GPSCoordinate& c, std::wstring_view token) {
  const double degrees = RationalPart(c.degrees_numerator, c.degrees_denominator);
  const double minutes = RationalPart(c.minutes_numerator, c.minutes_denominator);
  const double seconds = RationalPart(c.seconds_numerator, c.seconds_denominator);
  const double decimal = GPSCoordinateToDegree(&c);
  const bool negative = c.reference == L'S' || c.reference == L'W';
  const std::wstring letter = IsDirection(c.reference) ? std::wstring(1, static_cast<wchar_t>(c.reference)) : L"";
  const wchar_t option = FormatLetter(token);
  switch (option) {
    case L'S': {
      DetailValue value;
      value.details.id = id;
      value.details.type = kInfoTypeGPS;
      value.details.size = sizeof c;
      value.buffer.assign(reinterpret_cast<const uint8_t*>(&c), reinterpret_cast<const uint8_t*>(&c) + sizeof c);
      return DetailText(value);
    }
    case L'M':
      return Printf(L"%+.0f\u00B0 %02.3f'", negative ? -degrees : degrees, minutes + seconds / 60.0);
    case L'D':
      return Printf(L"%.7lf", decimal);
    case L'W':
      return letter.empty() ? L"" : Printf(L"%.0fd%02.0fm%02.2fs%ls", degrees, minutes, seconds, letter.c_str());
    case L'C':
      return letter.empty() ? L"" : Printf(L"%.0f\u00B0%02.0f'%02.2f\"%ls", degrees, minutes, seconds, letter.c_str());
    case L'A':
      return letter.empty() ? L""
                            : Printf(L"%.0f\u00B0%02.0f%%27%02.2f%%22%ls", degrees, minutes, seconds, letter.c_str());
    case L'P':
      return Printf(L"%.0lf", decimal * 1000000.0);
    case L'J': {
      const std::optional<double> grid = GridCoordinate(item, id);
      if (!grid) return {};
      const size_t at = FindOption(token, L"F:J");
      const bool rounded = at < token.size() && std::towupper(token[at]) == L'R';
      return Printf(rounded ? L"%.0lf" : L"%.2lf", *grid);
    }
    default:
      return Printf(L"%.0f\u00B0 %02.0f' %02.0f\" %ls", degrees, minutes, seconds,
                    DirectionWord(c.reference).c_str());
  }
}

// The custom field that the token's options name (an index 0 to 63), or nothing.
std::optional<int> CustomFieldIndex(std::wstring_view token, bool* withPrompt) {
  std::optional<int> number;
  std::optional<std::wstring> name;
  for (size_t hash = token.find(L'#'); hash != std::wstring_view::npos; hash = token.find(L'#', hash + 1)) {
    const size_t at = hash + 1;
    if (at >= token.size()) break;
    if (std::iswdigit(token[at]) && !number) {
      int value = 0;
      for (size_t i = at; i < token.size() && std::iswdigit(token[i]) && value < 1000; ++i) {
        value = value * 10 + (token[i] - L'0');
      }
      number = value;
    } else if (token[at] == L'"' && !name) {
      name = QuotedText(token, at, QuoteRule::UpToQuote, kFieldNameLimit);
    } else if (token[at] == L'P' && (at + 1 >= token.size() || token[at + 1] != L':')) {
      *withPrompt = true;
    }
  }
  if (name) {
    const size_t colon = name->find(L':');
    if (colon != std::wstring::npos) {
      const std::string prefix = kp::WideToUtf8(name->substr(0, colon));
      const std::string property = kp::WideToUtf8(name->substr(colon + 1));
      for (uint32_t id = kInfoFirstCustomField; id <= kInfoLastCustomField; ++id) {
        sXMPCustomFieldsInfo info{};
        if (KimInfoGetXMPCustomFieldsInfo(id, info) && strcasecmp(info.prefix, prefix.c_str()) == 0 &&
            strcasecmp(info.property, property.c_str()) == 0) {
          return static_cast<int>(id - kInfoFirstCustomField);
        }
      }
    }
    if (!number) return std::nullopt;
  }
  const int index = number.value_or(0);
  if (index < 0 || index >= kInfoMaxCustomFields) return std::nullopt;
  return index;
}

}  // namespace

std::optional<DetailValue> ReadDetail(IKdaItem& item, uint32_t id, uint16_t requestFlags) {
  DetailValue value;
  value.details.id = id;
  value.details.flags = requestFlags;
  if (FAILED(item.GetDetailValue(nullptr, &value.details)) || !(value.details.flags & kInfoFlagPresent)) {
    return std::nullopt;
  }
  if (!(value.details.flags & kInfoFlagBuffered)) return value;
  if (value.details.size == 0 || value.details.size > (64u << 20)) return std::nullopt;
  value.buffer.assign(value.details.size + sizeof(wchar_t), 0);
  value.details.flags = requestFlags;
  if (FAILED(item.GetDetailValue(value.buffer.data(), &value.details)) ||
      !(value.details.flags & kInfoFlagPresent)) {
    return std::nullopt;
  }
  return value;
}

std::wstring DetailText(const DetailValue& value, uint16_t extraFlags) {
  InfoItemDetails details = value.details;
  details.flags |= extraFlags;
  std::wstring text(kFormatterCapacity, L'\0');
  if (KimInfoGetDetailsAsStringW(&details, value.Data(), text.data(), static_cast<int>(text.size()), L',') <= 0) {
    return {};
  }
  text.resize(std::wcslen(text.c_str()));
  return text;
}

std::wstring DetailName(uint32_t id) {
  std::array<wchar_t, 256> name{};
  if (KimInfoGetIDAsStringW(id, name.data(), static_cast<int>(name.size())) <= 0) return {};
  return name.data();
}

size_t SizeValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                 ValueModeFormating) {
  const std::wstring_view text(token);
  Kba::FileSizeFormatMode unit = Kba::FileSizeAutomatic;
  bool withUnit = true;
  const size_t at = FindOption(text, L"FM:", L"M");
  if (at < text.size()) {
    static constexpr std::wstring_view kUnits = L"ABKMG";
    const size_t index = kUnits.find(static_cast<wchar_t>(std::towupper(text[at])));
    if (index != std::wstring_view::npos) unit = static_cast<Kba::FileSizeFormatMode>(index);
    withUnit = !(at + 1 < text.size() && text[at + 1] == L'-');
  }
  std::array<wchar_t, kSizeTextCapacity> buffer{};
  if (Kba::GenerateFileSizeTextW(static_cast<int64_t>(entry.data), buffer.data(), static_cast<int>(buffer.size()),
                                 withUnit, unit, 0, nullptr) <= 0) {
    return 0;
  }
  return CopyBounded(buffer.data(), output, capacity);
}

size_t GpsValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                ValueModeFormating) {
  const uint32_t id = kp::EqualsNoCase(entry.keyword, L"CAM_LATITUDE") ? kLatitudeItem : kLongitudeItem;
  IKdaItem& item = ItemOf(entry);
  const std::optional<GPSCoordinate> coordinate = ReadCoordinate(item, id);
  if (!coordinate) return 0;
  return CopyBounded(CoordinateText(item, id, *coordinate, token), output, capacity);
}

size_t AltitudeValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                     ValueModeFormating) {
  const std::optional<DetailValue> value = ReadDetail(ItemOf(entry), kAltitudeItem, 0);
  if (!value) return 0;
  const uint16_t flags = FormatLetter(token) == L'R' ? kInfoFlagWholeNumber : 0;
  return CopyBounded(DetailText(*value, flags), output, capacity);
}

size_t KeywordsValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                     ValueModeFormating) {
  const std::optional<DetailValue> value = ReadDetail(ItemOf(entry), kKeywordsItem, kKeywordsRequestFlags);
  if (!value) return 0;
  const std::wstring separator =
      QuotedOption(token, L"IS:", QuoteRule::UpToQuote, kKeywordSeparatorLimit).value_or(L", ");
  std::wstring text(capacity, L'\0');
  if (KimInfoGetDetailsAsStringExW(&value->details, value->Data(), text.data(), static_cast<int>(capacity),
                                   separator.c_str()) <= 0) {
    return 0;
  }
  EvaluationState& state = *reinterpret_cast<EvaluationState*>(entry.data2);
  if (state.MarksActive()) {
    DoHighliteTokens(text.data(), capacity, state.searchTokens.c_str(), state.markBegin.c_str(),
                     state.markEnd.c_str());
  }
  return CopyBounded(text.c_str(), output, capacity);
}

size_t CustomFieldValue(const wchar_t* token, wchar_t* output, size_t capacity, ReplaceKeywordTable& entry,
                        ValueModeFormating) {
  bool withPrompt = false;
  const std::optional<int> index = CustomFieldIndex(token, &withPrompt);
  if (!index) return 0;
  const uint32_t id = kInfoFirstCustomField + *index;
  const std::optional<DetailValue> value = ReadDetail(ItemOf(entry), id, 0);
  if (!value) return 0;
  std::wstring text;
  if (value->details.type == kInfoTypeText) {
    text.assign(reinterpret_cast<const wchar_t*>(value->buffer.data()),
                wcsnlen(reinterpret_cast<const wchar_t*>(value->buffer.data()), value->buffer.size() / sizeof(wchar_t)));
  } else {
    text = DetailText(*value);
  }
  if (text.empty()) return 0;
  const std::wstring name = withPrompt ? DetailName(id) : std::wstring();
  return CopyBounded(name.empty() ? text : name + PromptSeparator() + text, output, capacity);
}

}  // namespace Kda::templates
