// SPDX-License-Identifier: GPL-3.0-or-later
// Calendar services of the Gregorian calendar for the calendar pages: date arithmetic, and the
// calendar data files ("calendar.dat" and a language suffix, beside the program) that give
// month and day names, holidays, name days and free days in the user's language.
#pragma once

#include <string>

#include "kba/export.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

// Weekdays count 0 (Monday) to 6 (Sunday); a first day of the week outside 0 to 6 is Monday.
// Week 1 of a year is the week that holds 1 January.

// The number of days of the month (1 to 12) of the year, leap years counted; -1 for a month
// outside 1 to 12.
extern "C" KBA_API int KvdImpCalendarGetDaysPerMonth(int year, int month);
// The weeks, full or partial, that the year touches (53 or 54).
extern "C" KBA_API int KvdImpCalendarGetWeeksPerYear(int year, int firstDay);
// The week number of a date; -1 for a month or day outside the calendar.
extern "C" KBA_API int KvdImpCalendarGetWeekNoFromDate(int year, int month, int day, int firstDay);
// Moves (year, week) to the next week. With lastWeekIsNextYears set, a year's last week that runs
// into the next year counts as week 1 of that year. S_OK; E_POINTER for a null pointer.
extern "C" KBA_API HRESULT KvdImpCalendarAdvanceWeekDate(int* year, int* week, int firstDay, BOOL lastWeekIsNextYears);

// A loaded calendar data file.
using KvdCalendarData = void*;

// Loads and checks "calendar.dat" + suffix from the program's folder; without a suffix the
// suffix is the extension of the loaded language module (failing when there is none), an empty
// one names "calendar.dat" itself. S_OK with the handle; E_INVALIDARG for a null out pointer;
// E_FAIL for a file that is missing, malformed, of another version than "1.1" or without its
// display name, month names or day names (refused whole); E_OUTOFMEMORY.
KBA_API HRESULT KvdImpCalendarLoadData(const wchar_t* suffix, KvdCalendarData* data);
KBA_API HRESULT KvdImpCalendarFreeData(KvdCalendarData data);
// S_OK when the file has the section, S_FALSE when not.
KBA_API HRESULT KvdImpCalendarQuery_FreedaysAvailable(KvdCalendarData data);
KBA_API HRESULT KvdImpCalendarQuery_NamedaysAvailable(KvdCalendarData data);
KBA_API HRESULT KvdImpCalendarQuery_HolidaysAvailable(KvdCalendarData data);
KBA_API HRESULT KvdImpCalendarQuery_MonthNamesAvailable(KvdCalendarData data);
KBA_API HRESULT KvdImpCalendarQuery_DayNamesAvailable(KvdCalendarData data);
// Appends the calendar's display name to text.
KBA_API HRESULT KvdImpCalendarQuery_DisplayName(KvdCalendarData data, std::wstring& text);
// The name of month 1 to 12; E_INVALIDARG outside, E_FAIL when the file names none.
KBA_API HRESULT KvdImpCalendarQuery_MonthName(KvdCalendarData data, int month, std::wstring& text);
// Name and abbreviation of day 1 (Monday) to 7 (Sunday).
KBA_API HRESULT KvdImpCalendarQuery_DayName(KvdCalendarData data, int day, std::wstring& name, std::wstring& abbrev);
// 0 (Monday) to 6 (Sunday); -1 and E_FAIL when the settings name none.
KBA_API HRESULT KvdImpCalendarQuery_FirstDayOfWeek(KvdCalendarData data, int* firstDay);
// The default font's face name; E_FAIL when it is empty.
KBA_API HRESULT KvdImpCalendarQuery_DefaultFont(KvdCalendarData data, std::wstring& text);
