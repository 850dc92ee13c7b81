// SPDX-License-Identifier: GPL-3.0-or-later
// Tick counts, the performance counter, the process clock and FILETIME/SYSTEMTIME
// conversions. Calendar arithmetic is proleptic Gregorian through std::chrono.
#include "platform/win/clock.h"

#include <chrono>
#include <cstdint>
#include <limits>

#include "platform/win/errors.h"

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;  // FILETIME ticks are 100 ns
constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr int64_t kSecondsPerDay = 86'400;
constexpr int64_t kTicksPerDay = kSecondsPerDay * kTicksPerSecond;
// 1970-01-01 counted from 1601-01-01.
constexpr int64_t kUnixEpochDays = 134'774;
constexpr int64_t kUnixEpochSeconds = kUnixEpochDays * kSecondsPerDay;
constexpr uint64_t kLargestFileTime = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
// SYSTEMTIME years that SystemTimeToFileTime accepts.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 30827;

int64_t ClockNanoseconds(clockid_t clock) {
  timespec now = {};
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

int64_t ClockMilliseconds(clockid_t clock) { return ClockNanoseconds(clock) / 1'000'000; }

// The moment the library was loaded: the global below takes it during loading, and the
// function-local static makes sure that a call from another initialiser sees it too.
std::chrono::steady_clock::time_point ProcessStart() {
  static const auto start = std::chrono::steady_clock::now();
  return start;
}
[[maybe_unused]] const auto g_process_start = ProcessStart();

// The offset of local time from UTC in force now, in seconds.
int64_t CurrentUtcOffset() {
  const time_t now = time(nullptr);
  tm local = {};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

// Adds seconds to a file time; false when the result leaves the FILETIME range.
bool ShiftFileTime(const FILETIME* from, int64_t seconds, FILETIME* to) {
  if (!from || !to) return false;
  const auto ticks = static_cast<int64_t>(kp::FileTimeTicks(*from));
  const int64_t shift = seconds * kTicksPerSecond;
  int64_t shifted = 0;
  if (ticks < 0 || __builtin_add_overflow(ticks, shift, &shifted) || shifted < 0) return false;
  *to = kp::MakeFileTime(static_cast<uint64_t>(shifted));
  return true;
}

BOOL ShiftedOrInvalid(const FILETIME* from, int64_t seconds, FILETIME* to) {
  if (ShiftFileTime(from, seconds, to)) return TRUE;
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

DWORD GetTickCount() { return static_cast<DWORD>(ClockMilliseconds(CLOCK_BOOTTIME)); }

ULONGLONG GetTickCount64() { return static_cast<ULONGLONG>(ClockMilliseconds(CLOCK_BOOTTIME)); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpPerformanceCount->QuadPart = ClockNanoseconds(CLOCK_MONOTONIC);
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpFrequency->QuadPart = 1'000'000'000;
  return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  *lpSystemTimeAsFileTime = kp::FileTimeFromUnix(now);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local = {};
  localtime_r(&now.tv_sec, &local);
  *lpSystemTime = SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                             static_cast<WORD>(local.tm_wday),        static_cast<WORD>(local.tm_mday),
                             static_cast<WORD>(local.tm_hour),        static_cast<WORD>(local.tm_min),
                             static_cast<WORD>(local.tm_sec),         static_cast<WORD>(now.tv_nsec / 1'000'000)};
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime || kp::FileTimeTicks(*lpFileTime) > kLargestFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto ticks = static_cast<int64_t>(kp::FileTimeTicks(*lpFileTime));
  const std::chrono::sys_days day{std::chrono::days(ticks / kTicksPerDay - kUnixEpochDays)};
  const std::chrono::year_month_day date{day};
  const int64_t milliseconds = ticks % kTicksPerDay / kTicksPerMillisecond;
  *lpSystemTime = SYSTEMTIME{static_cast<WORD>(static_cast<int>(date.year())),
                             static_cast<WORD>(static_cast<unsigned>(date.month())),
                             static_cast<WORD>(std::chrono::weekday(day).c_encoding()),
                             static_cast<WORD>(static_cast<unsigned>(date.day())),
                             static_cast<WORD>(milliseconds / 3'600'000),
                             static_cast<WORD>(milliseconds / 60'000 % 60),
                             static_cast<WORD>(milliseconds / 1'000 % 60),
                             static_cast<WORD>(milliseconds % 1'000)};
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (!lpSystemTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& time = *lpSystemTime;
  const std::chrono::year_month_day date{std::chrono::year(time.wYear), std::chrono::month(time.wMonth),
                                         std::chrono::day(time.wDay)};
  if (time.wYear < kFirstYear || time.wYear > kLastYear || !date.ok() || time.wHour > 23 || time.wMinute > 59 ||
      time.wSecond > 59 || time.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t days = std::chrono::sys_days(date).time_since_epoch().count() + kUnixEpochDays;
  const int64_t seconds = int64_t{time.wHour} * 3'600 + time.wMinute * 60 + time.wSecond;
  const int64_t ticks = days * kTicksPerDay + seconds * kTicksPerSecond + time.wMilliseconds * kTicksPerMillisecond;
  *lpFileTime = kp::MakeFileTime(static_cast<uint64_t>(ticks));
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  return ShiftedOrInvalid(lpFileTime, CurrentUtcOffset(), lpLocalFileTime);
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  return ShiftedOrInvalid(lpLocalFileTime, -CurrentUtcOffset(), lpFileTime);
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  const uint64_t first = kp::FileTimeTicks(*lpFileTime1);
  const uint64_t second = kp::FileTimeTicks(*lpFileTime2);
  return first < second ? -1 : (first > second ? 1 : 0);
}

namespace kp {

int64_t ProcessMilliseconds() {
  const auto elapsed = std::chrono::steady_clock::now() - ProcessStart();
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

FILETIME FileTimeFromUnix(const timespec& time) {
  // The last whole second whose ticks, nanoseconds included, stay in range.
  constexpr int64_t kLastSecond = static_cast<int64_t>(kLargestFileTime / kTicksPerSecond) - 1;
  int64_t seconds = 0;
  if (__builtin_add_overflow(int64_t{time.tv_sec}, kUnixEpochSeconds, &seconds) || seconds > kLastSecond)
    return MakeFileTime(kLargestFileTime);
  if (seconds < 0) return MakeFileTime(0);
  return MakeFileTime(static_cast<uint64_t>(seconds * kTicksPerSecond + time.tv_nsec / 100));
}

timespec UnixFromFileTime(const FILETIME& time) {
  const uint64_t ticks = FileTimeTicks(time);
  timespec result = {};
  result.tv_sec = static_cast<time_t>(static_cast<int64_t>(ticks / kTicksPerSecond) - kUnixEpochSeconds);
  result.tv_nsec = static_cast<long>(ticks % kTicksPerSecond * 100);
  return result;
}

}  // namespace kp
