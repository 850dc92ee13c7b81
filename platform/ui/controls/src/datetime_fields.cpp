// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/datetime_fields.h"

#include <algorithm>
#include <tuple>

#include "platform/win/clock.h"
#include "platform/win/locale.h"

namespace kp::ui {

namespace {

// Splits a date or time picture into fields and does the arithmetic of changing one field of a
// SYSTEMTIME. ParsePicture makes the field list, FieldText turns one field back into text, and
// StepField and SetField answer a changed copy of the time they are given. No state is kept
// between calls. Both changing functions leave wDayOfWeek as it was, so a caller that needs the
// weekday passes the result through WithWeekday.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;

FieldKind KindOf(wchar_t code) {
  switch (code) {
    case L'd': return FieldKind::kDay;
    case L'M': return FieldKind::kMonth;
    case L'y': return FieldKind::kYear;
    case L'g': return FieldKind::kEra;
    case L'h': return FieldKind::kHour12;
    case L'H': return FieldKind::kHour24;
    case L'm': return FieldKind::kMinute;
    case L's': return FieldKind::kSecond;
    case L't': return FieldKind::kAmPm;
    default: return FieldKind::kLiteral;
  }
}

// Joins neighbouring literal pieces, quoted or not, into one field, so two literals never stand
// side by side in the list. Empty text adds nothing.
void AppendLiteral(std::vector<DateTimeField>& fields, std::wstring_view text) {
  if (text.empty()) return;
  if (!fields.empty() && fields.back().kind == FieldKind::kLiteral) {
    fields.back().code.append(text);
  } else {
    fields.push_back({FieldKind::kLiteral, std::wstring(text)});
  }
}

// Brings `value` into the `count` numbers starting at `first`. The second `+ count` is needed
// because % keeps the sign in C++: day 0 of a 31-day month gives -1 % 31 = -1, then 30, then day
// 31; day 32 gives day 1.
int Wrap(int value, int first, int count) { return first + ((value - first) % count + count) % count; }

// Keeps the day within the month after the month or year changed.
SYSTEMTIME FitDay(SYSTEMTIME time) {
  // Without this, 31 January moved to February would be a date that SystemTimeToFileTime refuses.
  // The lost days do not come back: stepping on to March leaves the 28th or 29th.
  time.wDay = static_cast<WORD>(std::min<int>(time.wDay, DaysInMonth(time.wYear, time.wMonth)));
  return time;
}

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // `month` must be 1 to 12, as it indexes the table unchecked.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::vector<DateTimeField> ParsePicture(std::wstring_view picture) {
  std::vector<DateTimeField> fields;
  for (size_t i = 0; i < picture.size();) {
    const wchar_t c = picture[i];
    if (c == L'\'') {
      if (i + 1 < picture.size() && picture[i + 1] == L'\'') {  // '' outside quotes
        AppendLiteral(fields, L"'");
        i += 2;
        continue;
      }
      // Collects up to the closing quote, with a doubled quote inside standing for one: "h
      // 'o''clock'" gives the field "h" and the single literal " o'clock". If the closing quote is
      // absent, the rest of the picture is literal and `i` ends past the size, which stops the
      // outer loop.
      std::wstring text;
      size_t at = i + 1;
      for (; at < picture.size(); ++at) {
        if (picture[at] != L'\'') {
          text.push_back(picture[at]);
        } else if (at + 1 < picture.size() && picture[at + 1] == L'\'') {
          text.push_back(L'\'');
          ++at;
        } else {
          break;
        }
      }
      AppendLiteral(fields, text);
      i = at + 1;
      continue;
    }
    size_t end = i + 1;
    while (end < picture.size() && picture[end] == c) ++end;
    FieldKind kind = KindOf(c);
    // "d" and "dd" are the day number, "ddd" and longer the weekday name.
    if (kind == FieldKind::kDay && end - i >= 3) kind = FieldKind::kWeekday;
    if (kind == FieldKind::kLiteral) {
      AppendLiteral(fields, picture.substr(i, end - i));
    } else {
      fields.push_back({kind, std::wstring(picture.substr(i, end - i))});
    }
    i = end;
  }
  return fields;
}

std::wstring FieldText(const DateTimeField& field, const SYSTEMTIME& time) {
  if (field.kind == FieldKind::kLiteral) return field.code;
  const bool is_time = field.kind == FieldKind::kHour12 || field.kind == FieldKind::kHour24 ||
                       field.kind == FieldKind::kMinute || field.kind == FieldKind::kSecond ||
                       field.kind == FieldKind::kAmPm;
  // Each field is formatted by itself, so that its width can be measured separately. A failed
  // call, such as for an invalid date or a text over 63 characters, gives an empty string.
  wchar_t text[64] = {};
  const int written = is_time ? GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, field.code.c_str(), text, 64)
                              : GetDateFormatW(LOCALE_USER_DEFAULT, 0, &time, field.code.c_str(), text, 64);
  return written > 0 ? std::wstring(text) : std::wstring();
}

bool IsEditable(FieldKind kind) {
  return kind != FieldKind::kLiteral && kind != FieldKind::kWeekday && kind != FieldKind::kEra;
}

int TypedDigits(const DateTimeField& field) {
  if (field.kind == FieldKind::kYear) return field.code.size() == 2 ? 2 : 4;
  // Zero for AM/PM means that typed digits never add up there; letters set that field.
  return field.kind == FieldKind::kAmPm ? 0 : 2;
}

SYSTEMTIME StepField(FieldKind kind, const SYSTEMTIME& time, int delta) {
  SYSTEMTIME next = time;
  switch (kind) {
    case FieldKind::kDay:
      next.wDay = static_cast<WORD>(Wrap(time.wDay + delta, 1, DaysInMonth(time.wYear, time.wMonth)));
      return next;
    case FieldKind::kMonth:
      next.wMonth = static_cast<WORD>(Wrap(time.wMonth + delta, 1, 12));
      return FitDay(next);
    case FieldKind::kYear:
      // WORD is unsigned, so the sum is clamped as an int before it is narrowed.
      next.wYear = static_cast<WORD>(std::clamp(time.wYear + delta, kFirstYear, kLastYear));
      return FitDay(next);
    case FieldKind::kHour12:
    // Both hour kinds wrap over 24 hours, so stepping a 12-hour field up from 11 AM reaches 12 PM
    // and changes the AM/PM field with it.
    case FieldKind::kHour24: next.wHour = static_cast<WORD>(Wrap(time.wHour + delta, 0, 24)); return next;
    case FieldKind::kMinute: next.wMinute = static_cast<WORD>(Wrap(time.wMinute + delta, 0, 60)); return next;
    case FieldKind::kSecond: next.wSecond = static_cast<WORD>(Wrap(time.wSecond + delta, 0, 60)); return next;
    // `delta` is not read: one step either way is the same move to the other half of the day.
    case FieldKind::kAmPm: next.wHour = static_cast<WORD>((time.wHour + 12) % 24); return next;
    default: return next;
  }
}

std::optional<SYSTEMTIME> SetField(const DateTimeField& field, const SYSTEMTIME& time, int value) {
  SYSTEMTIME next = time;
  switch (field.kind) {
    case FieldKind::kDay:
      if (value < 1 || value > DaysInMonth(time.wYear, time.wMonth)) return std::nullopt;
      next.wDay = static_cast<WORD>(value);
      return next;
    case FieldKind::kMonth:
      if (value < 1 || value > 12) return std::nullopt;
      next.wMonth = static_cast<WORD>(value);
      return FitDay(next);
    case FieldKind::kYear:
      // For "yy", 29 becomes 2029 and 30 becomes 1930. Other year codes get no such help, so a
      // partly typed 202 fails the test below.
      if (field.code.size() == 2 && value >= 0 && value < 100) value += value < 30 ? 2000 : 1900;
      if (value < kFirstYear || value > kLastYear) return std::nullopt;
      next.wYear = static_cast<WORD>(value);
      return FitDay(next);
    case FieldKind::kHour12:
      if (value < 1 || value > 12) return std::nullopt;
      // Keeps the half of the day the time is in: 12 % 12 is 0, so 12 gives hour 0 in the morning
      // and hour 12 in the afternoon, and 3 in the afternoon gives 15.
      next.wHour = static_cast<WORD>(value % 12 + (time.wHour >= 12 ? 12 : 0));
      return next;
    case FieldKind::kHour24:
      if (value < 0 || value > 23) return std::nullopt;
      next.wHour = static_cast<WORD>(value);
      return next;
    case FieldKind::kMinute:
    case FieldKind::kSecond:
      if (value < 0 || value > 59) return std::nullopt;
      (field.kind == FieldKind::kMinute ? next.wMinute : next.wSecond) = static_cast<WORD>(value);
      return next;
    default: return std::nullopt;
  }
}

bool IsValidTime(const SYSTEMTIME& time) {
  SYSTEMTIME probe = time;
  probe.wDayOfWeek = 0;
  FILETIME file_time{};
  // The conversion is used for its success alone; the file time is thrown away.
  return SystemTimeToFileTime(&probe, &file_time) != FALSE;
}

SYSTEMTIME WithWeekday(const SYSTEMTIME& time) {
  SYSTEMTIME probe = time;
  probe.wDayOfWeek = 0;
  FILETIME file_time{};
  SYSTEMTIME result = time;
  // The way back from FILETIME computes wDayOfWeek from the date. A time that cannot be converted
  // comes back unchanged.
  if (SystemTimeToFileTime(&probe, &file_time)) FileTimeToSystemTime(&file_time, &result);
  return result;
}

int CompareTimes(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  // The tie lists the members from the largest unit to the smallest, so its order is the order in
  // time. The weekday is left out, which lets times with a stale wDayOfWeek compare equal;
  // milliseconds do count.
  const auto key = [](const SYSTEMTIME& t) {
    return std::tie(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  };
  if (key(a) < key(b)) return -1;
  return key(b) < key(a) ? 1 : 0;
}

}  // namespace kp::ui
