// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigators/timeline_periods.h"

#include <vector>

#include "kba/calendar.h"
#include "kba/catalog.h"
#include "platform/win/clock.h"

namespace {

// Turns the catalogue's photo counts per day into a tree of periods and reports each one to a
// visitor, whose answer decides whether the parts of a dated period are visited.
// CountTimelinePeriods reports the totals, converts the day counts to dates once and starts the
// descent. VisitPeriods then goes from years to months to days over that one list, and PeriodEnd
// finds the run of days that makes up each period. This needs the days in ascending order, because
// a period is taken to be one unbroken run.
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

// File times count steps of 100 ns, and a day has 24 * 3600 * 10,000,000 of them.
constexpr int64_t kDayUnits = 864000000000;

struct DatedCount {
  SYSTEMTIME date;
  int count;
};

// Sums the counts from `at` while the date stays in the period of `first`; returns the end.
size_t PeriodEnd(const std::vector<DatedCount>& days, size_t at, TimelineNodeType type, int* count) {
  const TimelinePeriod period = PeriodOf(type, days[at].date);
  // SYSTEMTIME has no order of its own, so the dates are compared as file times.
  const int64_t to = ToFileTime(period.to);
  *count = 0;
  size_t end = at;
  // With 30 January (2 photos), 31 January (3) and 1 February (4), a month starting at index 0
  // gets the count 5 and the end 2. The first day lies in its own period, so the end is past `at`
  // and the caller's loop moves on.
  for (; end < days.size() && ToFileTime(days[end].date) <= to; ++end) *count += days[end].count;
  return end;
}

// Visits the periods of the type in [begin, end) and, for each one kept, its parts.
void VisitPeriods(const std::vector<DatedCount>& days, size_t begin, size_t end, TimelineNodeType type,
                  const TimelinePeriodVisitor& visit) {
  // PeriodEnd is not told `end`: a parent's range stops at the parent's last day, which no month
  // or day inside it can pass.
  for (size_t at = begin; at < end;) {
    int count = 0;
    const size_t next = PeriodEnd(days, at, type, &count);
    // The next finer type is the enum value plus one, so kYear, kMonth and kDay must stay
    // consecutive and in this order. A day has no parts and ends the recursion.
    if (visit(type, PeriodOf(type, days[at].date), count) && type != TimelineNodeType::kDay)
      VisitPeriods(days, at, next, static_cast<TimelineNodeType>(static_cast<int>(type) + 1), visit);
    at = next;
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
  // The low half comes first in FILETIME; the shift is done unsigned so that no sign bits enter
  // the high half.
  const FILETIME file{static_cast<DWORD>(static_cast<uint64_t>(fileTime)), static_cast<DWORD>(static_cast<uint64_t>(fileTime) >> 32)};
  SYSTEMTIME time{};
  FileTimeToSystemTime(&file, &time);
  return time;
}

void CountTimelinePeriods(IKluIndex* index, const TimelinePeriodVisitor& visit) {
  int32_t total = 0;
  if (FAILED(index->GetImageCount(&total))) total = 0;
  // The total is reported even when it is 0 or could not be read. A visitor that refuses it gets
  // nothing further.
  if (!visit(TimelineNodeType::kAll, {}, total) || total == 0) return;
  int32_t undated = 0;
  if (SUCCEEDED(index->GetNoCaptureTimeCount(&undated)) && undated > 0) visit(TimelineNodeType::kNoDate, {}, undated);
  // One read of the counts per day; months, years and the span are their sums.
  std::vector<KluCaptureDayCount> counts;
  if (index->GetCaptureDayCounts(&counts) != S_OK) return;
  std::vector<DatedCount> days;
  int spanCount = 0;
  for (const KluCaptureDayCount& day : counts) {
    // The catalogue's day number times the units per day is used directly as a file time, so day 0
    // is 1 January 1601.
    days.push_back({ToSystemTime(day.day * kDayUnits), day.count});
    spanCount += day.count;
  }
  const TimelinePeriod span = SpanOfYears(days.front().date.wYear, days.back().date.wYear);
  if (spanCount > 0 && visit(TimelineNodeType::kSpan, span, spanCount))
    VisitPeriods(days, 0, days.size(), TimelineNodeType::kYear, visit);
}
