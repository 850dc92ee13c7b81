// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_records.h"

#include <algorithm>
#include <cstring>

#include "platform/win/text.h"

// The records are packed: a style may lie at any address inside another record, so its face is
// copied byte-wise rather than read in place.
std::wstring CalendarStyleFace(const CalendarTextStyle& style) {
  char16_t units[32];
  std::memcpy(units, reinterpret_cast<const char*>(&style) + offsetof(CalendarTextStyle, face), sizeof units);
  const std::u16string_view face(units, std::find(units, units + 32, u'\0') - units);
  return kp::Utf16ToWide(face);
}

void SetCalendarStyleFace(CalendarTextStyle& style, std::wstring_view face) {
  std::u16string units = kp::WideToUtf16(face);
  units.resize(32, u'\0');
  units[31] = u'\0';
  std::memcpy(reinterpret_cast<char*>(&style) + offsetof(CalendarTextStyle, face), units.data(), 2 * 32);
}
