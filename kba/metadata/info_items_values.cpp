// SPDX-License-Identifier: GPL-3.0-or-later
// Values of metadata items: making them, converting them between types, and moving them
// between a descriptor with its caller buffer and the item layer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <numeric>

#include "kba/metadata/info_items.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// The nearest rational of a non-negative value with a small denominator.
std::pair<uint32_t, uint32_t> RationalOf(double value) {
  constexpr uint32_t kDenominators[] = {1, 10, 100, 1000, 10000};
  for (uint32_t denominator : kDenominators) {
    const double scaled = value * denominator;
    if (std::fabs(scaled - std::round(scaled)) < 1e-6 * denominator || denominator == 10000) {
      const double rounded = std::round(scaled);
      if (rounded > 4294967295.0) return {4294967295u, 1};
      const auto numerator = static_cast<uint32_t>(rounded);
      const uint32_t divisor = std::gcd(numerator, denominator);
      return {numerator / std::max(divisor, 1u), denominator / std::max(divisor, 1u)};
    }
  }
  return {0, 1};
}

std::wstring NumberText(double value) {
  std::wstring text = std::to_wstring(value);
  text.erase(text.find_last_not_of(L'0') + 1);
  if (!text.empty() && text.back() == L'.') text.pop_back();
  return text;
}

std::optional<InfoValue> NumberAs(double number, uint8_t type) {
  switch (type) {
    case kInfoTypeInteger:
      return InfoValue::Integer(static_cast<int32_t>(std::lround(number)));
    case kInfoTypeFloat:
      return InfoValue::Float(static_cast<float>(number));
    case kInfoTypeRational: {
      if (number < 0) return std::nullopt;
      const auto [numerator, denominator] = RationalOf(number);
      return InfoValue::Rational(numerator, denominator);
    }
    case kInfoTypeSRational: {
      const auto [numerator, denominator] = RationalOf(std::fabs(number));
      const auto magnitude = static_cast<int32_t>(std::min<uint32_t>(numerator, 0x7FFFFFFF));
      return InfoValue::SRational(number < 0 ? -magnitude : magnitude, static_cast<int32_t>(denominator));
    }
    case kInfoTypeText:
      return InfoValue::Text(NumberText(number));
    default:
      return std::nullopt;
  }
}

bool IsNumeric(uint8_t type) {
  return type == kInfoTypeInteger || type == kInfoTypeFloat || type == kInfoTypeRational || type == kInfoTypeSRational;
}

std::wstring TextFromBuffer(const void* buffer, uint32_t size) {
  const auto* text = static_cast<const wchar_t*>(buffer);
  const size_t limit = size / sizeof(wchar_t);
  return std::wstring(text, std::find(text, text + limit, L'\0'));
}

std::vector<std::wstring> ListFromBuffer(const void* buffer, uint32_t size) {
  const auto* at = static_cast<const wchar_t*>(buffer);
  const wchar_t* end = at + size / sizeof(wchar_t);
  std::vector<std::wstring> list;
  while (at < end && *at) {
    const wchar_t* stop = std::find(at, end, L'\0');
    list.emplace_back(at, stop);
    at = stop + 1;
  }
  return list;
}

bool IsUtf8(const BYTE* bytes, size_t count) {
  for (size_t i = 0; i < count;) {
    const BYTE lead = bytes[i];
    const size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 9;
    if (extra == 9 || i + extra >= count + (extra ? 0 : 1)) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

uint32_t InfoInlineSize(uint8_t type) {
  switch (type) {
    case kInfoTypeInteger:
    case kInfoTypeFloat:
      return 4;
    case kInfoTypeRational:
    case kInfoTypeSRational:
    case kInfoTypeFileTime:
      return 8;
    default:
      return 0;
  }
}

bool InfoIsBuffered(uint8_t type) { return InfoInlineSize(type) == 0; }

namespace {

// A value of a type whose content `fill` sets.
template <typename Fill>
InfoValue Made(uint8_t type, Fill fill) {
  InfoValue result;
  result.type = type;
  fill(result);
  return result;
}

}  // namespace

InfoValue InfoValue::Text(std::wstring value) {
  return Made(kInfoTypeText, [&](InfoValue& v) { v.text = std::move(value); });
}

InfoValue InfoValue::List(std::vector<std::wstring> value) {
  return Made(kInfoTypeTextList, [&](InfoValue& v) { v.list = std::move(value); });
}

InfoValue InfoValue::Integer(int32_t value) {
  return Made(kInfoTypeInteger, [&](InfoValue& v) { v.inline_value.integer = value; });
}

InfoValue InfoValue::Float(float value) {
  return Made(kInfoTypeFloat, [&](InfoValue& v) { v.inline_value.real = value; });
}

InfoValue InfoValue::Rational(uint32_t numerator, uint32_t denominator) {
  return Made(kInfoTypeRational, [&](InfoValue& v) { v.inline_value.rational = {numerator, denominator}; });
}

InfoValue InfoValue::SRational(int32_t numerator, int32_t denominator) {
  return Made(kInfoTypeSRational, [&](InfoValue& v) {
    v.inline_value.rational = {static_cast<uint32_t>(numerator), static_cast<uint32_t>(denominator)};
  });
}

InfoValue InfoValue::Time(FILETIME value) {
  return Made(kInfoTypeFileTime, [&](InfoValue& v) { v.inline_value.time = value; });
}

InfoValue InfoValue::Gps(const GPSCoordinate& value) {
  return Made(kInfoTypeGPS, [&](InfoValue& v) { v.gps = value; });
}

InfoValue InfoValue::Block(std::vector<BYTE> value) {
  return Made(kInfoTypeBlock, [&](InfoValue& v) { v.block = std::move(value); });
}

std::optional<double> InfoValue::Number() const {
  const auto& v = inline_value;
  switch (type) {
    case kInfoTypeInteger:
      return v.integer;
    case kInfoTypeFloat:
      return v.real;
    case kInfoTypeRational:
      if (v.rational.denominator == 0) return std::nullopt;
      return static_cast<double>(v.rational.numerator) / v.rational.denominator;
    case kInfoTypeSRational:
      if (v.rational.denominator == 0) return std::nullopt;
      return static_cast<double>(static_cast<int32_t>(v.rational.numerator)) /
             static_cast<int32_t>(v.rational.denominator);
    case kInfoTypeFileTime:
      return static_cast<double>(kp::FileTimeTicks(v.time));
    case kInfoTypeText: {
      wchar_t* end = nullptr;
      const double number = std::wcstod(text.c_str(), &end);
      if (end == text.c_str()) return std::nullopt;
      return number;
    }
    default:
      return std::nullopt;
  }
}

uint32_t InfoValue::BufferSize() const {
  switch (type) {
    case kInfoTypeText:
      return static_cast<uint32_t>((text.size() + 1) * sizeof(wchar_t));
    case kInfoTypeTextList: {
      size_t characters = 1;
      for (const std::wstring& member : list) characters += member.size() + 1;
      return static_cast<uint32_t>(characters * sizeof(wchar_t));
    }
    case kInfoTypeBlock:
      return static_cast<uint32_t>(block.size());
    case kInfoTypeGPS:
      return sizeof(GPSCoordinate);
    default:
      return 0;
  }
}

bool InfoValue::CopyTo(void* buffer, uint32_t capacity) const {
  if (type == kInfoTypeText) {
    const size_t room = capacity / sizeof(wchar_t);
    if (room == 0) return false;
    const size_t count = std::min(text.size(), room - 1);
    auto* out = static_cast<wchar_t*>(buffer);
    std::copy_n(text.data(), count, out);
    out[count] = L'\0';
    return true;
  }
  if (capacity < BufferSize()) return false;
  if (type == kInfoTypeTextList) {
    auto* out = static_cast<wchar_t*>(buffer);
    for (const std::wstring& member : list) {
      out = std::copy(member.begin(), member.end(), out);
      *out++ = L'\0';
    }
    *out = L'\0';
  } else if (type == kInfoTypeBlock) {
    std::copy(block.begin(), block.end(), static_cast<BYTE*>(buffer));
  } else if (type == kInfoTypeGPS) {
    std::memcpy(buffer, &gps, sizeof gps);
  }
  return true;
}

std::optional<InfoValue> InfoValueFromDetails(const InfoItemDetails& details, const void* buffer) {
  if (!InfoIsBuffered(details.type)) {
    InfoValue value;
    value.type = details.type;
    value.inline_value = details.value;
    return value;
  }
  if (!buffer) return std::nullopt;
  switch (details.type) {
    case kInfoTypeText:
      return InfoValue::Text(TextFromBuffer(buffer, details.size));
    case kInfoTypeTextList:
      return InfoValue::List(ListFromBuffer(buffer, details.size));
    case kInfoTypeGPS: {
      if (details.size < sizeof(GPSCoordinate)) return std::nullopt;
      GPSCoordinate gps;
      std::memcpy(&gps, buffer, sizeof gps);
      return InfoValue::Gps(gps);
    }
    default: {
      const auto* bytes = static_cast<const BYTE*>(buffer);
      return InfoValue::Block(std::vector<BYTE>(bytes, bytes + details.size));
    }
  }
}

std::optional<InfoValue> InfoConvert(const InfoValue& value, uint8_t type) {
  if (value.type == type) return value;
  if (type == kInfoTypeTextList) {
    const std::optional<InfoValue> text = value.type == kInfoTypeText ? value : InfoConvert(value, kInfoTypeText);
    if (!text) return std::nullopt;
    return InfoValue::List(text->text.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{text->text});
  }
  if (type == kInfoTypeText && value.type == kInfoTypeTextList)
    return InfoValue::Text(value.list.empty() ? std::wstring() : value.list.front());
  if (type == kInfoTypeBlock && value.type == kInfoTypeNone) return InfoValue::Block(value.block);
  if (!IsNumeric(value.type) && value.type != kInfoTypeText) return std::nullopt;
  if (!IsNumeric(type) && type != kInfoTypeText) return std::nullopt;
  const std::optional<double> number = value.Number();
  if (!number) return std::nullopt;
  return NumberAs(*number, type);
}

std::optional<FILETIME> InfoTimeFromParts(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME parts = {};
  parts.wYear = static_cast<WORD>(year);
  parts.wMonth = static_cast<WORD>(month);
  parts.wDay = static_cast<WORD>(day);
  parts.wHour = static_cast<WORD>(hour);
  parts.wMinute = static_cast<WORD>(minute);
  parts.wSecond = static_cast<WORD>(second);
  FILETIME time;
  if (year < 1601 || !SystemTimeToFileTime(&parts, &time)) return std::nullopt;
  return time;
}

bool InfoTimeToParts(FILETIME time, SYSTEMTIME& parts) { return FileTimeToSystemTime(&time, &parts) != FALSE; }

std::wstring InfoJoin(const std::vector<std::wstring>& list, std::wstring_view separator) {
  std::wstring text;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) text += separator;
    text += list[i];
  }
  return text;
}

std::wstring InfoDecodeText(const BYTE* bytes, size_t count) {
  while (count > 0 && (bytes[count - 1] == 0 || bytes[count - 1] == ' ')) --count;
  const std::string_view view(reinterpret_cast<const char*>(bytes), count);
  const size_t end = view.find('\0');
  const std::string_view text = view.substr(0, end);
  if (IsUtf8(reinterpret_cast<const BYTE*>(text.data()), text.size())) return kp::Utf8ToWide(text);
  std::wstring latin1(text.size(), L'\0');
  std::transform(text.begin(), text.end(), latin1.begin(), [](char c) { return static_cast<unsigned char>(c); });
  return latin1;
}
