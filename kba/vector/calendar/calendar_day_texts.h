// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a calendar data file gives single days: table 0 the name days, table 1 the
// holidays. Each table has a slot per month and day (12 × 31, month-major, so that 31 February
// has a slot that is never shown) and six slots for the movable feasts -2 to -7.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kvd_calendar {

constexpr int kMonthDaySlots = 12 * 31;
constexpr int kFeastSlots = 6;

// A slot's texts, in the order they were added; empty when the day has none.
using DayTextSlot = std::vector<std::wstring>;

struct CalendarTextTable {
  std::array<DayTextSlot, kMonthDaySlots + kFeastSlots> slots;
};

// Which table a text goes into.
enum DayTextKind : int { kNameDays = 0, kHolidays = 1 };

// The slot of day 1-31 of month 1-12, or of a feast's code -2 to -7; null for anything else.
DayTextSlot* DayTextSlotOf(CalendarTextTable& table, int day, int month);
const DayTextSlot* DayTextSlotOf(const CalendarTextTable& table, int day, int month);
DayTextSlot* FeastTextSlotOf(CalendarTextTable& table, int code);
const DayTextSlot* FeastTextSlotOf(const CalendarTextTable& table, int code);

// Releases every text of the table, leaving each slot empty.
void calendarClearTexts(CalendarTextTable& table);

// The day texts of a calendar: both tables.
struct CalendarDayTexts {
  CalendarTextTable tables[2];
};

}  // namespace kvd_calendar

// Releases all day texts of both tables; a second call finds only empty slots.
void FreeCalendarDayTexts(kvd_calendar::CalendarDayTexts* texts);
