// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/calendar/calendar_arithmetic.h"

#include "kba/calendar.h"

namespace kvd_calendar {

namespace {

constexpr int kSaturday = 5;

int FirstDayOrMonday(int firstDay) { return firstDay < 0 || firstDay > 6 ? 0 : firstDay; }

int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }

// Where 1 January stands in its week: 0 to 6 days after the week's first day.
int OffsetOfJan1(int year, int firstDay) { return (calendarWeekdayOfJan1(year) - FirstDayOrMonday(firstDay) + 7) % 7; }

int CeilingOfSevenths(int days) { return (days + 6) / 7; }

// The weekday of the first of the month, numbered within the chosen week.
int OffsetOfMonth(int year, int month, int firstDay) {
  return (calendarWeekdayOfMonth(year, month) - FirstDayOrMonday(firstDay) + 7) % 7;
}

Date Moved(Date date, int days) {
  calendarAddDays(&date.day, &date.month, &date.year, days);
  return date;
}

// The n-th Sunday of the month (1 to 12).
Date NthSunday(int year, int month, int n) {
  return Date{7 * n - calendarWeekdayOfMonth(year, month), month, year};
}

bool SameDay(const Date& date, int day, int month) { return date.day == day && date.month == month; }

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int calendarDaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return -1;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Counted from 1 January 2000, a Saturday, a year length at a time.
int calendarWeekdayOfJan1(int year) {
  long long days = 0;
  for (int y = 2000; y < year; ++y) days += DaysInYear(y);
  for (int y = year; y < 2000; ++y) days -= DaysInYear(y);
  const int weekday = static_cast<int>(days % 7) + kSaturday;
  return weekday < 0 ? weekday + 7 : weekday > 6 ? weekday - 7 : weekday;
}

int calendarWeekdayOfMonth(int year, int month) {
  int weekday = calendarWeekdayOfJan1(year);
  for (int m = 1; m < month && m <= 12; ++m) weekday = (weekday + calendarDaysInMonth(year, m)) % 7;
  return weekday;
}

int calendarWeeksInYear(int year, int firstDay) {
  return CeilingOfSevenths(DaysInYear(year) + OffsetOfJan1(year, firstDay));
}

int calendarWeeksInMonth(int year, int month, int firstDay) {
  const int days = calendarDaysInMonth(year, month);
  if (days < 0) return -1;
  return CeilingOfSevenths(days + OffsetOfMonth(year, month, firstDay));
}

bool calendarLastWeekComplete(int year, int firstDay) {
  return calendarWeekdayOfJan1(year + 1) == FirstDayOrMonday(firstDay);
}

int calendarWeekNumber(int year, int month, int day, int firstDay) {
  const int length = calendarDaysInMonth(year, month);
  if (length < 0 || day < 1 || day > length) return -1;
  int dayOfYear = day - 1;
  for (int m = 1; m < month; ++m) dayOfYear += calendarDaysInMonth(year, m);
  return (dayOfYear + OffsetOfJan1(year, firstDay)) / 7 + 1;
}

int calendarWeekRange(int year, int week, int firstDay, int* lastMonth, int* firstYear, int* lastYear) {
  const auto answer = [&](int first, int last, int yearOfFirst, int yearOfLast) {
    if (lastMonth) *lastMonth = last;
    if (firstYear) *firstYear = yearOfFirst;
    if (lastYear) *lastYear = yearOfLast;
    return first;
  };
  if (week < 1 || week > calendarWeeksInYear(year, firstDay)) return answer(-1, -1, -1, -1);
  const int first = FirstDayOrMonday(firstDay);
  const int jan1 = calendarWeekdayOfJan1(year);
  const Date weekOne = Moved(Date{1, 1, year}, first - jan1 - (jan1 < first ? 7 : 0));
  const Date start = Moved(weekOne, 7 * (week - 1));
  const Date end = Moved(start, 6);
  return answer(start.month, end.month, start.year, end.year);
}

void calendarAddDays(int* day, int* month, int* year, int days) {
  *day += days;
  while (*day > calendarDaysInMonth(*year, *month)) {
    *day -= calendarDaysInMonth(*year, *month);
    if (++*month > 12) {
      *month = 1;
      ++*year;
    }
  }
  while (*day <= 0) {
    if (--*month < 1) {
      *month = 12;
      --*year;
    }
    *day += calendarDaysInMonth(*year, *month);
  }
}

void calendarAdvanceWeek(int* year, int* week, int firstDay, bool lastWeekIsNextYears) {
  ++*week;
  const int weeks = calendarWeeksInYear(*year, firstDay);
  if (*week > weeks || (*week == weeks && lastWeekIsNextYears && !calendarLastWeekComplete(*year, firstDay))) {
    *week = 1;
    ++*year;
  }
}

// The Gregorian computus for every year (it gives the same dates as Gauss's rule with the
// constants of 1900 to 2099 within those years).
Date calendarEasterSunday(int year) {
  const int a = year % 19, b = year / 100, c = year % 100;
  const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int n = h + l - 7 * m + 114;
  return Date{n % 31 + 1, n / 31, year};
}

Date calendarEasterMonday(int year) { return Moved(calendarEasterSunday(year), 1); }

Date calendarMothersDay(int year) { return NthSunday(year, 5, 2); }

Date calendarFathersDay(int year) { return NthSunday(year, 6, 3); }

Date calendarDateOfSpecialDay(int code, int year) {
  switch (code) {
    case kMothersDay: return calendarMothersDay(year);
    case kFathersDay: return calendarFathersDay(year);
    case kEasterMonday: return calendarEasterMonday(year);
    default: return Moved(calendarEasterSunday(year), kEasterSunday - code);
  }
}

int calendarSpecialDayOf(int day, int month, int year) {
  for (const int code : {kMothersDay, kFathersDay, kEasterMonday, kEasterSunday, kHolySaturday, kGoodFriday}) {
    if (SameDay(calendarDateOfSpecialDay(code, year), day, month)) return code;
  }
  return kNoSpecialDay;
}

}  // namespace kvd_calendar

int KvdImpCalendarGetDaysPerMonth(int year, int month) { return kvd_calendar::calendarDaysInMonth(year, month); }

int KvdImpCalendarGetWeeksPerYear(int year, int firstDay) { return kvd_calendar::calendarWeeksInYear(year, firstDay); }

int KvdImpCalendarGetWeekNoFromDate(int year, int month, int day, int firstDay) {
  return kvd_calendar::calendarWeekNumber(year, month, day, firstDay);
}

HRESULT KvdImpCalendarAdvanceWeekDate(int* year, int* week, int firstDay, BOOL lastWeekIsNextYears) {
  if (!year || !week) return E_POINTER;
  kvd_calendar::calendarAdvanceWeek(year, week, firstDay, lastWeekIsNextYears != FALSE);
  return S_OK;
}
