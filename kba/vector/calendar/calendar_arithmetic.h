// SPDX-License-Identifier: GPL-3.0-or-later
// Date arithmetic of the calendar pages, on the Gregorian calendar: month lengths, weekdays,
// week rows and week numbers for a chosen first day of the week, and the movable feasts.
// Weekdays count 0 (Monday) to 6 (Sunday); a first day outside 0 to 6 counts as Monday. Week 1
// of a year is the week that holds 1 January. All functions are pure.
#pragma once

namespace kvd_calendar {

// A day of a month; month 1 to 12.
struct Date {
  int day = 0;
  int month = 0;
  int year = 0;
};

// The feasts calendar data may name, by their codes.
enum SpecialDay : int {
  kNoSpecialDay = -1,
  kGoodFriday = -2,
  kHolySaturday = -3,
  kEasterSunday = -4,
  kEasterMonday = -5,
  kMothersDay = -6,
  kFathersDay = -7,
};

bool IsLeapYear(int year);
// Days of the month; -1 for a month outside 1 to 12.
int calendarDaysInMonth(int year, int month);
int calendarWeekdayOfJan1(int year);
// Weekday of the first of the month (1 to 12).
int calendarWeekdayOfMonth(int year, int month);
// Weeks, full or partial, the year touches: 53 or 54.
int calendarWeeksInYear(int year, int firstDay);
// Week rows the month touches; -1 for a month outside 1 to 12.
int calendarWeeksInMonth(int year, int month, int firstDay);
// Whether the year's last week ends on 31 December.
bool calendarLastWeekComplete(int year, int firstDay);
// The week number of the date; -1 for a month or day outside the calendar.
int calendarWeekNumber(int year, int month, int day, int firstDay);
// The month of week `week`'s first day; its last day's month and both days' years through the
// pointers. -1 in all four for a week outside 1 to the year's week count.
int calendarWeekRange(int year, int week, int firstDay, int* lastMonth, int* firstYear, int* lastYear);
// Moves the date by `days` (negative: back), over months and years.
void calendarAddDays(int* day, int* month, int* year, int days);
// The week after (year, week). With `lastWeekIsNextYears`, a last week that runs into the next
// year counts as week 1 of that year.
void calendarAdvanceWeek(int* year, int* week, int firstDay, bool lastWeekIsNextYears);
Date calendarEasterSunday(int year);
Date calendarEasterMonday(int year);
// Second Sunday of May, third Sunday of June.
Date calendarMothersDay(int year);
Date calendarFathersDay(int year);
// The date of a feast in the year; the feast's code is one of SpecialDay but kNoSpecialDay.
Date calendarDateOfSpecialDay(int code, int year);
// The code of the feast falling on the date, kNoSpecialDay when none does.
int calendarSpecialDayOf(int day, int month, int year);

}  // namespace kvd_calendar
