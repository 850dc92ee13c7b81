// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigators/timeline_periods.h"

#include "kba/calendar.h"
#include "kba/catalog/catalogue_index.h"
#include "platform/win/clock.h"

namespace {

SYSTEMTIME DayStart(int year, int month, int day) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  return time;
}

SYSTEMTIME DayEnd(int year, int month, int day) {
  SYSTEMTIME time = DayStart(year, month, day);
  time.wHour = 23;
  time.wMinute = 59;
  time.wSecond = 59;
  time.wMilliseconds = 999;
  return time;
}

int CountIn(IKluIndex* index, const TimelinePeriod& period) {
  const int64_t from = ToFileTime(period.from);
  const int64_t to = ToFileTime(period.to);
  int32_t count = 0;
  if (FAILED(index->CountInCaptureTimeRange(&from, &to, &count))) return 0;
  return count;
}

bool VisitCounted(IKluIndex* index, TimelineNodeType type, const TimelinePeriod& period,
                  const TimelinePeriodVisitor& visit) {
  const int count = CountIn(index, period);
  return count > 0 && visit(type, period, count);
}

void CountMonthsAndDays(IKluIndex* index, int year, const TimelinePeriodVisitor& visit) {
  for (int month = 1; month <= 12; ++month) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = 1;
    if (!VisitCounted(index, TimelineNodeType::kMonth, PeriodOf(TimelineNodeType::kMonth, date), visit)) continue;
    for (int day = 1; day <= KvdImpCalendarGetDaysPerMonth(year, month); ++day) {
      date.wDay = static_cast<WORD>(day);
      VisitCounted(index, TimelineNodeType::kDay, PeriodOf(TimelineNodeType::kDay, date), visit);
    }
  }
}

}  // namespace

TimelinePeriod PeriodOf(TimelineNodeType type, const SYSTEMTIME& date) {
  const int year = date.wYear;
  switch (type) {
    case TimelineNodeType::kYear: return {DayStart(year, 1, 1), DayEnd(year, 12, 31)};
    case TimelineNodeType::kMonth:
      return {DayStart(year, date.wMonth, 1), DayEnd(year, date.wMonth, KvdImpCalendarGetDaysPerMonth(year, date.wMonth))};
    case TimelineNodeType::kDay: return {DayStart(year, date.wMonth, date.wDay), DayEnd(year, date.wMonth, date.wDay)};
    default: return {};
  }
}

TimelinePeriod SpanOfYears(int firstYear, int lastYear) { return {DayStart(firstYear, 1, 1), DayEnd(lastYear, 12, 31)}; }

int64_t ToFileTime(const SYSTEMTIME& time) {
  FILETIME file{};
  if (!SystemTimeToFileTime(&time, &file)) return 0;
  return static_cast<int64_t>((static_cast<uint64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
}

SYSTEMTIME ToSystemTime(int64_t fileTime) {
  const FILETIME file{static_cast<DWORD>(static_cast<uint64_t>(fileTime)), static_cast<DWORD>(static_cast<uint64_t>(fileTime) >> 32)};
  SYSTEMTIME time{};
  FileTimeToSystemTime(&file, &time);
  return time;
}

void CountTimelinePeriods(IKluIndex* index, const TimelinePeriodVisitor& visit) {
  int32_t total = 0;
  if (FAILED(index->GetImageCount(&total))) total = 0;
  if (!visit(TimelineNodeType::kAll, {}, total) || total == 0) return;
  int32_t undated = 0;
  if (SUCCEEDED(index->GetNoCaptureTimeCount(&undated)) && undated > 0) visit(TimelineNodeType::kNoDate, {}, undated);
  int64_t first = 0;
  int64_t last = 0;
  if (index->GetCaptureTimeRange(&first, &last) != S_OK) return;
  const int firstYear = ToSystemTime(first).wYear;
  const int lastYear = ToSystemTime(last).wYear;
  if (!VisitCounted(index, TimelineNodeType::kSpan, SpanOfYears(firstYear, lastYear), visit)) return;
  for (int year = firstYear; year <= lastYear; ++year) {
    if (VisitCounted(index, TimelineNodeType::kYear, SpanOfYears(year, year), visit)) CountMonthsAndDays(index, year, visit);
  }
}
