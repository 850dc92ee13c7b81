// SPDX-License-Identifier: GPL-3.0-or-later
// The fields of a date and time picker: a picture split into fields and literal text, each
// field's text, and the changes the keys make to a time field by field.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

namespace kp::ui {

enum class FieldKind { kLiteral, kDay, kWeekday, kMonth, kYear, kHour12, kHour24, kMinute, kSecond, kAmPm, kEra };

struct DateTimeField {
  FieldKind kind = FieldKind::kLiteral;
  // The picture code ("dd", "MMMM", "tt") or, for a literal, its text.
  std::wstring code;
};

// The picture's fields in order: runs of the codes d, M, y, g, h, H, m, s and t; quoted text
// ('' for a quote) and every other character are literal text.
std::vector<DateTimeField> ParsePicture(std::wstring_view picture);

// The field's text for `time` in the user's locale.
std::wstring FieldText(const DateTimeField& field, const SYSTEMTIME& time);

// The weekday and the era follow from the date; literals are not fields at all.
bool IsEditable(FieldKind kind);

// The most digits the field takes when typed (the year 2 for "yy").
int TypedDigits(const DateTimeField& field);

// The time with the field moved by `delta`, wrapping round within the field (the day within
// its month, the hour within the day; AM/PM moves the hour by twelve). A year stops at 1601
// and 9999; a day past the end of a new month becomes its last day.
SYSTEMTIME StepField(FieldKind kind, const SYSTEMTIME& time, int delta);

// The time with the field set to a typed value (a two-digit year lands in 1930 to 2029);
// nothing when the value is not one the field can take.
std::optional<SYSTEMTIME> SetField(const DateTimeField& field, const SYSTEMTIME& time, int value);

// A calendar date and time of day Windows accepts (years 1601 to 30827); the weekday is
// not read.
bool IsValidTime(const SYSTEMTIME& time);
// The number of days of the month (1 to 12) of the year.
int DaysInMonth(int year, int month);
// The time with its weekday filled in.
SYSTEMTIME WithWeekday(const SYSTEMTIME& time);
// Negative, zero or positive as `a` is before, at or after `b`.
int CompareTimes(const SYSTEMTIME& a, const SYSTEMTIME& b);

}  // namespace kp::ui
