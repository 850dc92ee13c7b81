// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/navigators/timeline_nodes.h"

#include <cwchar>

#include "kba/calendar.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/clock.h"
#include "platform/win/locale.h"

namespace {

constexpr UINT kAllPhotosText = 30164;
constexpr UINT kNoDateText = 30165;
constexpr size_t kMaxLabel = 260;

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

std::wstring DateText(const SYSTEMTIME& date, DWORD flags, const wchar_t* format) {
  wchar_t text[kMaxLabel] = {};
  if (GetDateFormatW(LOCALE_USER_DEFAULT, flags, &date, format, text, static_cast<int>(kMaxLabel)) == 0) return {};
  return text;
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

std::wstring TimelineQueryText(TimelineNodeType type, const TimelinePeriod& period) {
  if (type == TimelineNodeType::kAll) return L"index://*";
  if (type == TimelineNodeType::kNoDate) return L"index://ct: notime";
  wchar_t text[96];
  std::swprintf(text, 96, L"index://ct: %i-%i-%i %i-%i-%i", period.from.wYear, period.from.wMonth, period.from.wDay,
                period.to.wYear, period.to.wMonth, period.to.wDay);
  return text;
}

std::wstring TimelineLabel(TimelineNodeType type, const TimelinePeriod& period, int count) {
  std::wstring name;
  wchar_t text[kMaxLabel];
  switch (type) {
    case TimelineNodeType::kAll: name = LoadText(kAllPhotosText); break;
    case TimelineNodeType::kNoDate: name = LoadText(kNoDateText); break;
    case TimelineNodeType::kSpan:
      std::swprintf(text, kMaxLabel, L"%i\u2014%i (%i)", period.from.wYear, period.to.wYear, count);
      return text;
    case TimelineNodeType::kYear: std::swprintf(text, kMaxLabel, L"%i (%i)", period.from.wYear, count); return text;
    case TimelineNodeType::kMonth: name = DateText(period.from, 0, L"MMMM"); break;
    case TimelineNodeType::kDay: name = DateText(period.from, DATE_SHORTDATE, nullptr); break;
  }
  std::swprintf(text, kMaxLabel, L"%ls (%i)", name.c_str(), count);
  return text;
}
