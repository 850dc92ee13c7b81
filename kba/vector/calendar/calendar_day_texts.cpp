// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/calendar/calendar_day_texts.h"

namespace kvd_calendar {

namespace {

// Each month takes 31 slots whatever its length: 1 March gives 2 * 31 + 0 = 62 and 31 December
// gives 371. The range check keeps the result below kMonthDaySlots, where the feast slots begin.
int MonthDayIndex(int day, int month) {
  if (day < 1 || day > 31 || month < 1 || month > 12) return -1;
  return (month - 1) * 31 + (day - 1);
}

// Feasts -2 ... -7 follow the month-and-day slots in that order.
int FeastIndex(int code) { return code <= -2 && code >= -7 ? kMonthDaySlots + (-2 - code) : -1; }

}  // namespace

DayTextSlot* DayTextSlotOf(CalendarTextTable& table, int day, int month) {
  const int index = MonthDayIndex(day, month);
  return index < 0 ? nullptr : &table.slots[index];
}

const DayTextSlot* DayTextSlotOf(const CalendarTextTable& table, int day, int month) {
  const int index = MonthDayIndex(day, month);
  return index < 0 ? nullptr : &table.slots[index];
}

// Code -2 gives slot 372 and code -7 slot 377, the last of the array.
DayTextSlot* FeastTextSlotOf(CalendarTextTable& table, int code) {
  const int index = FeastIndex(code);
  return index < 0 ? nullptr : &table.slots[index];
}

const DayTextSlot* FeastTextSlotOf(const CalendarTextTable& table, int code) {
  const int index = FeastIndex(code);
  return index < 0 ? nullptr : &table.slots[index];
}

void calendarClearTexts(CalendarTextTable& table) {
  // The swap hands the slot's storage to a temporary that frees it at the end of the statement;
  // clear() would empty the vector but may keep its capacity.
  for (DayTextSlot& slot : table.slots) DayTextSlot().swap(slot);
}

}  // namespace kvd_calendar

void FreeCalendarDayTexts(kvd_calendar::CalendarDayTexts* texts) {
  if (!texts) return;
  for (kvd_calendar::CalendarTextTable& table : texts->tables) kvd_calendar::calendarClearTexts(table);
}
