// SPDX-License-Identifier: GPL-3.0-or-later
// File times between UTC and local time, the processor count and the version gates.
#include <time.h>

#include <bit>
#include <cstdint>

#include "kba/media/util.h"
#include "platform/win/process.h"
#include "platform/win/system_info.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr uint64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFFull;

// The file time moved by a number of seconds, kept within the range of file times.
FILETIME Shifted(const FILETIME& time, int64_t seconds) {
  const uint64_t ticks = kp::FileTimeTicks(time);
  const int64_t delta = seconds * kTicksPerSecond;
  if (delta < 0 && ticks < static_cast<uint64_t>(-delta)) return kp::MakeFileTime(0);
  if (delta > 0 && ticks > kLargestFileTime - static_cast<uint64_t>(delta)) return kp::MakeFileTime(kLargestFileTime);
  return kp::MakeFileTime(ticks + static_cast<uint64_t>(delta));
}

// Seconds that local time is ahead of UTC at the instant, by the rules in force then.
int64_t LocalOffsetAt(time_t instant) {
  tm local{};
  return localtime_r(&instant, &local) ? local.tm_gmtoff : 0;
}

}  // namespace

void KdaUtilFileTimeToLocal(FILETIME* t) {
  if (t) *t = Shifted(*t, LocalOffsetAt(kp::UnixFromFileTime(*t).tv_sec));
}

void KdaUtilLocalToFileTime(FILETIME* t) {
  if (!t) return;
  // The wall-clock fields of the local time, read as if they were UTC, name the instant
  // through mktime, which applies the rules of that date.
  const time_t wall = kp::UnixFromFileTime(*t).tv_sec;
  tm fields{};
  if (!gmtime_r(&wall, &fields)) return;
  fields.tm_isdst = -1;
  const time_t instant = mktime(&fields);
  *t = Shifted(*t, static_cast<int64_t>(instant) - static_cast<int64_t>(wall));
}

void KdaUtilFileTimeToLocalBias(FILETIME* t) {
  FILETIME local;
  if (t && FileTimeToLocalFileTime(t, &local)) *t = local;
}

int KdaUtilGetProcessorCount(BOOL ofSystem) {
  if (ofSystem) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return static_cast<int>(info.dwNumberOfProcessors);
  }
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  return std::popcount(process);
}

BOOL KdaUtilIsWindowsXPOrLater() { return TRUE; }

BOOL KdaUtilIsWindowsVistaOrLater() { return TRUE; }
