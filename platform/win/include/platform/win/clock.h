// SPDX-License-Identifier: GPL-3.0-or-later
// Clocks and times with the Windows calls. The tick count is CLOCK_BOOTTIME milliseconds
// (the same in every process, suspend included), the performance counter CLOCK_MONOTONIC
// nanoseconds. FILETIME counts 100 ns since 1601-01-01 UTC. "Local" conversions of FILETIME
// values use the offset from UTC in force now, as Windows does.
#pragma once

#include <time.h>

#include <cstdint>

#include "platform/win/export.h"
#include "platform/win/types.h"

using LPFILETIME = FILETIME*;
using LPSYSTEMTIME = SYSTEMTIME*;

// Milliseconds since boot, truncated to 32 bits (wraps after 49.7 days).
extern "C" KPLATFORM_API DWORD GetTickCount();
extern "C" KPLATFORM_API ULONGLONG GetTickCount64();
// Nanoseconds of CLOCK_MONOTONIC; the frequency is 1e9.
extern "C" KPLATFORM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
extern "C" KPLATFORM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);

extern "C" KPLATFORM_API void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
extern "C" KPLATFORM_API void GetSystemTime(LPSYSTEMTIME lpSystemTime);
extern "C" KPLATFORM_API void GetLocalTime(LPSYSTEMTIME lpSystemTime);
// FALSE with ERROR_INVALID_PARAMETER for a FILETIME above 0x7FFFFFFFFFFFFFFF.
extern "C" KPLATFORM_API BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// FALSE with ERROR_INVALID_PARAMETER for a field out of range (years 1601 to 30827);
// wDayOfWeek is ignored.
extern "C" KPLATFORM_API BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
extern "C" KPLATFORM_API BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
extern "C" KPLATFORM_API BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
// -1, 0 or 1.
extern "C" KPLATFORM_API LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

namespace kp {

// Wall-clock milliseconds since the platform library was loaded: what the Windows C
// library's clock() measures. The C library's clock() here is CPU time; never use it.
KPLATFORM_API int64_t ProcessMilliseconds();

// A file time as one 64-bit count and back.
constexpr uint64_t FileTimeTicks(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
constexpr FILETIME MakeFileTime(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Between Unix times (timespec, UTC) and FILETIME. Times before 1601 become 0 and times
// beyond the FILETIME range its largest value; nanoseconds are cut to 100 ns.
KPLATFORM_API FILETIME FileTimeFromUnix(const timespec& time);
KPLATFORM_API timespec UnixFromFileTime(const FILETIME& time);

}  // namespace kp
