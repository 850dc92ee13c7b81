// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/calendar_records.h"

#include <algorithm>

#include "platform/win/text.h"

std::wstring CalendarStyleFace(const CalendarTextStyle& style) {
  const std::u16string_view face(style.face, std::find(style.face, style.face + 32, u'\0') - style.face);
  return kp::Utf16ToWide(face);
}

void SetCalendarStyleFace(CalendarTextStyle& style, std::wstring_view face) {
  std::u16string units = kp::WideToUtf16(face);
  units.resize(std::min<size_t>(units.size(), 31));
  std::fill(std::begin(style.face), std::end(style.face), u'\0');
  std::copy(units.begin(), units.end(), style.face);
}
