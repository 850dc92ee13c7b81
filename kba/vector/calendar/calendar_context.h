// SPDX-License-Identifier: GPL-3.0-or-later
// `COrvCalendarContext`: what the calendar pages of one receiving document know of their
// language: month and day names, the name-day and holiday texts and the free days of one
// calendar data file, filled from that file or from a names record, and queried by date.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kba/styles.h"
#include "kba/vector/calendar/calendar_day_texts.h"
#include "platform/com/hresult.h"

constexpr int kCalendarNameLength = 64;  // characters of a name buffer, its terminator included

// Each name cut to 63 characters; January and Monday first.
struct CalendarNames {
  wchar_t months[12][kCalendarNameLength];
  wchar_t days[7][kCalendarNameLength];
  wchar_t abbreviations[7][kCalendarNameLength];
};

struct COrvCalendarContext {
  struct FreeDay {
    int32_t day, month, year;  // -1: any; a feast has its code in all three
  };

  COrvCalendarContext();
  COrvCalendarContext(const COrvCalendarContext&) = delete;
  COrvCalendarContext& operator=(const COrvCalendarContext&) = delete;

  CalendarNames name_buffers;
  // The loaded calendar data file's suffix: "?" while the context is made, empty for the
  // default file.
  std::wstring suffix = L"?";
  // Months 1-12, then day names and abbreviations Monday first: the layout reads names here.
  std::array<const wchar_t*, 26> names{};
  kvd_calendar::CalendarDayTexts texts;
  std::vector<FreeDay> free_days;
};

using CalendarContextHolder = std::unique_ptr<COrvCalendarContext>;

// The holder's context, made and filled from the default calendar data on first use; null when
// it cannot be allocated.
COrvCalendarContext* calendarContextGet(CalendarContextHolder& holder);
// Fills the context from the calendar data file of the suffix (null: the language module's);
// S_OK, E_FAIL for a file that cannot be used (the context stays as it was), E_OUTOFMEMORY.
HRESULT calendarContextLoad(COrvCalendarContext* context, const wchar_t* suffix);
// Appends the day's texts of a kind (kvd_calendar::DayTextKind) to the terminated buffer of
// `capacity` characters, separated by carriage returns; true when the buffer is not empty then.
bool calendarDayTexts(const COrvCalendarContext* context, int kind, int day, int month, int year, wchar_t* buffer,
                      size_t capacity);
bool calendarIsFreeDay(const COrvCalendarContext* context, int day, int month, int year);
// The name of weekday 0 (Monday) to 6, null for any other.
const wchar_t* calendarDayName(const COrvCalendarContext* context, int weekday);

// The records the receiving side hands over: names (type 81) and calendar data (type 83). The
// record has passed the transport's check of its size.
HRESULT calendarNamesRecord(CalendarContextHolder& holder, const tagORVTRANSPORTHEADER_RT* record);
HRESULT calendarDataRecord(CalendarContextHolder& holder, const tagORVTRANSPORTHEADER_RT* record);
